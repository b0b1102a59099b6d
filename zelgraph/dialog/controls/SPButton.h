// The button family of dialog controls: push buttons, check boxes (two or three states),
// radio buttons and group boxes. One control class, CSPButton, keeps what they share (the
// button type and the pushed look); each Qt widget class carries it.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

#include "zelgraph/dialog/controls/SPCtrl.h"

namespace qor {

// The button types (the low four bits of a Win32 button style, as scripts' dialogs know them).
enum class EButtonType {
    Push = 0,
    DefaultPush = 1,
    CheckBox = 3,
    ThreeState = 6,
    GroupBox = 7,
    Radio = 9,
};

class CSPButton : public CSPCtrl {
public:
    CSPButton(CCtrlHost& host, std::wstring variable, EButtonType type);

    // Push buttons: "1" shows the button pushed, anything else not; check boxes: "0", "1"
    // (and "2", indeterminate, for three states) set the state, other texts change nothing;
    // the radio button that starts a group (the one with a variable): the evaluated number n
    // checks the n-th radio of its run (counted from 0) and unchecks the others. 0.
    int Put() override;
    // The pressed flag, the check state (0, 1, 2), or the index of the first checked radio of
    // the run (the run's length when none is). 0.
    int Get() override;
    int GetClassOrdinal() const override { return DIALOGCLASS_BUTTON; }
    EButtonType GetType() const { return m_nType; }
    // A radio button that starts a group: a radio with a variable.
    bool StartsRadioGroup() const { return m_nType == EButtonType::Radio && IsBound(); }

    // The radio buttons of the group this radio starts, in creation order: this one, then
    // every following radio up to the next control that is neither a radio button nor a
    // label, or the next radio that starts a group. Labels are skipped.
    std::vector<CSPButton*> RadioRun();
    // The radio that starts this radio's group: the nearest radio with a variable at or
    // before it in creation order; null when there is none.
    CSPButton* RadioGroupStart();

protected:
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual int GetCheck() const { return 0; }
    virtual void SetCheck(int state) { (void)state; }
    virtual void ShowPressed(bool pressed) { (void)pressed; }
    // The radio is clicked: it is checked and the others of its group unchecked; COMMAND with
    // the control id of the group's first radio.
    void OnRadioClicked();

    bool m_bPressed = false;

private:
    // The dialog's controls in creation order (the siblings of this control's widget).
    std::vector<CSPCtrl*> SiblingsInOrder();

    EButtonType m_nType;
};

// A push button (default with option D): a click is COMMAND.
class CSPPushButton final : public CSPCtrlWindow<QPushButton, CSPButton> {
public:
    CSPPushButton(QWidget* parent, CCtrlHost& host, std::wstring variable, bool isDefault);
    // The bitmap as the button's icon in its own size, in place of the text.
    bool SetBitmap(const QPixmap& bitmap, const QString& toolTip) override;

protected:
    void ShowPressed(bool pressed) override { setDown(pressed); }

private:
    // The caption while a bitmap is shown.
    QString m_caption;
    bool m_bBitmapShown = false;
};

// A check box with two or three states; the box on the left of its text unless textLeft. A
// click is UPDATE.
class CSPCheckBox final : public CSPCtrlWindow<QCheckBox, CSPButton> {
public:
    CSPCheckBox(QWidget* parent, CCtrlHost& host, std::wstring variable, bool threeStates, bool textLeft);

protected:
    int GetCheck() const override;
    void SetCheck(int state) override;
    // Unchecked, checked, indeterminate, unchecked again (the order Win32's boxes keep).
    void nextCheckState() override;
    // A click anywhere on the control works it, also beside a text at the far side.
    bool hitButton(const QPoint& point) const override { return rect().contains(point); }
};

// A radio button. Qt's own exclusivity is off: a group runs from a radio with a variable to
// the next one, whatever widgets lie between. A click is COMMAND of the group's first radio.
class CSPRadioButton final : public CSPCtrlWindow<QRadioButton, CSPButton> {
public:
    CSPRadioButton(QWidget* parent, CCtrlHost& host, std::wstring variable);

protected:
    int GetCheck() const override { return isChecked() ? 1 : 0; }
    void SetCheck(int state) override { setChecked(state == 1); }
    bool hitButton(const QPoint& point) const override { return rect().contains(point); }
};

// A group box: a frame with a caption, a sibling below the controls it encloses (never their
// parent). No events.
class CSPGroupBox final : public CSPCtrlWindow<QGroupBox, CSPButton> {
public:
    CSPGroupBox(QWidget* parent, CCtrlHost& host);
};

} // namespace qor
