// The handlers of the built-in commands, one family per file, named after the table's
// handler column. Each follows the handler contract of CommandTable.h and runs on the
// calling shell's thread.
#pragma once

#include <span>
#include <string>

#include "interp/commands/CommandTable.h"

namespace qor {

class CShellEnv;
class CShellFile;
class CShellTable;
class CShellValue;
class CSPUnit;

// WRITE (variant 0) and WRITELOG (variant 1).
int CmdWrite(CShell& shell, SCommandCall& call);
// Posts text as a line to the main window's log (clearing it first when asked), then that many
// empty lines.
void WriteLogLines(CShellEnv& env, const std::wstring& text, bool clear, int lineBreaks);
// MSG and MESSAGE; the variant is the sub-keyword index.
int CmdMsg(CShell& shell, SCommandCall& call);
// LOAD and UNLOAD; the variant is the kind (0 SOUNDFILE, 1 SOURCECODE).
int CmdLoad(CShell& shell, SCommandCall& call);
int CmdSegment(CShell& shell, SCommandCall& call);
int CmdSfTruncate(CShell& shell, SCommandCall& call);
int CmdUnload(CShell& shell, SCommandCall& call);
// FIND, QUERY and TAGS: table searches and entry tags (CmdTableSearch.cpp).
int CmdFind(CShell& shell, SCommandCall& call);
int CmdQuery(CShell& shell, SCommandCall& call);
int CmdTags(CShell& shell, SCommandCall& call);
// POSITION and IREF on XML file items (CmdXmlRef.cpp).
int CmdPosition(CShell& shell, SCommandCall& call);
int CmdIref(CShell& shell, SCommandCall& call);
// LIST; the variant is the listable kind.
int CmdList(CShell& shell, SCommandCall& call);
// CHECKIT and ATTRIBUTES (CmdCheckit.cpp).
int CmdCheckit(CShell& shell, SCommandCall& call);
int CmdAttributes(CShell& shell, SCommandCall& call);
int CmdQorConstants(CShell& shell, SCommandCall& call);
// NAME, UNIQUE and PWD (CmdName.cpp).
int CmdName(CShell& shell, SCommandCall& call);
int CmdUnique(CShell& shell, SCommandCall& call);
int CmdPwd(CShell& shell, SCommandCall& call);

// The item commands: words[0] is the item's name, words[1] the sub-command.
// TABLE items (TableCommand*.cpp): entries, fields, forms and the table verbs.
int TableCommand(
    CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellTable* table);
// FILE items: STATUS, DELETE, RENAME, COPY, FIND, NEXT, LOAD, SAVE, LIST, SYNC, LOCK, UNLOCK,
// SAMENAME and the sub-commands of the other file kinds; those of XML items go to FileXmlCommand
// (verb: the sub-command's keyword index, -1 for none), which runs inside the item lock.
int FileCommand(
    CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellFile* file);
int FileXmlCommand(CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options,
    CShellFile& file, int verb);
// VALUE items: TIMER, INPUT and OUTPUT.
int ValueCommand(
    CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellValue* value);
// SPU items: EXIT, STOP or RUN [steps].
int SpuCommand(
    CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CSPUnit* unit);
int SpuCommand(
    CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CSPUnit* unit);

} // namespace qor
