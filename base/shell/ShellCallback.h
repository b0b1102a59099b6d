// One-operation interfaces by which objects learn that a shell or a dialog they refer to
// has ended.
#pragma once

namespace qor {

class CShell;
class CSPDialog;

class CShellCallback {
public:
    virtual ~CShellCallback() = default;
    virtual void OnShellDeath(CShell* shell) = 0;
};

class CDialogCallback {
public:
    virtual ~CDialogCallback() = default;
    virtual void OnDialogDeath(CSPDialog* dialog) = 0;
};

} // namespace qor
