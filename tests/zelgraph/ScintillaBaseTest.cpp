// The two behaviours of the Scintilla editor that the console and the code editor are built
// on, checked on a bare QsciScintillaBase under the test platform: a read-only editor reports
// typed characters without inserting them, and the container lexer asks its owner for colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <Qsci/qsciscintillabase.h>

#include <vector>

namespace qor {
namespace {

TEST(ScintillaBaseTest, AReadOnlyEditorReportsTypedCharactersAndKeepsItsText)
{
    QsciScintillaBase editor;
    editor.resize(300, 100);
    editor.show();
    editor.SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, QsciScintillaBase::SC_CP_UTF8);
    editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, "> ");
    editor.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 1);
    std::vector<int> added;
    int refused = 0;
    QObject::connect(&editor, &QsciScintillaBase::SCN_CHARADDED, [&](int c) { added.push_back(c); });
    QObject::connect(&editor, &QsciScintillaBase::SCN_MODIFYATTEMPTRO, [&] { ++refused; });
    editor.setFocus();
    QTest::keyClicks(editor.viewport(), QStringLiteral("hello"));

    EXPECT_EQ(added, (std::vector<int> { 'h', 'e', 'l', 'l', 'o' }));
    EXPECT_GE(refused, 1);
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH), 2);
}

TEST(ScintillaBaseTest, TheContainerLexerAsksForStylesAndKeepsThem)
{
    QsciScintillaBase editor;
    editor.resize(300, 100);
    editor.SendScintilla(QsciScintillaBase::SCI_SETLEXER, 0);
    std::vector<int> asked;
    QObject::connect(&editor, &QsciScintillaBase::SCN_STYLENEEDED, [&](int end) {
        asked.push_back(end);
        const long start = editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
        editor.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(start));
        editor.SendScintilla(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(end - start), 9L);
    });
    editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, "// comment\nnext");
    editor.show();
    // Styles are asked for when the text is drawn.
    editor.viewport()->repaint();
    QApplication::processEvents();

    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 3UL), 9);
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 12UL), 9);
}

} // namespace
} // namespace qor
