/*
 * Holds the help texts of the IP, DDECONV and DCOM items as constant tables and hands them out as
 * spans. A row pairs a keyword with a summary and up to three texts: the call line, the arguments
 * and the result codes, one per line, with nullptr where there is nothing to tell. Rows are
 * matched to keywords by position, so a keyword added, moved or removed needs the same change
 * here. The codes and defaults are typed into the texts and do not follow the constants of the
 * command code, so a change there has to be repeated by hand.
 */
#include "ipc/IpcHelp.h"

#include <array>

namespace qor {

namespace {

// clang-format off
// In the order of the IP command keywords.
constexpr std::array<SWordHelp, 6> kIpCommands = { {
    { L"CONNECT", L"Connects the item to a remote address and port, or again to the last one.",
      { L"ip CONNECT [address port] /U",
        L"address: the remote address; without address and port the remote address and port set before are used\n"
        L"port: the remote port, an integer\n"
        L"/U: UDP; without it TCP",
        L"2: an address without a port\n"
        L"3: more than two words after CONNECT\n"
        L"7: no remote address and port are known, or the connection failed; the item's ERROR event and RC "
        L"attribute tell why\n"
        L"67: port is no integer" } },
    { L"RESET", L"Closes the item's socket and, while listening, every accepted connection.",
      { L"ip RESET", nullptr, nullptr } },
    { L"SEND", L"Sends a text or the entries of a table as messages.",
      { L"ip SEND [id] data [field] /P=mode /M /U",
        L"id: while listening, the id of the connection sent to\n"
        L"data: a TABLE item whose entries are sent, or else a literal text sent as one entry\n"
        L"field=0: with a table, the field sent\n"
        L"/P: /P=mode, the form of the data; any other mode sends frames {a: the bare bytes; o: OSC messages; "
        L"u: UTF-16 text}\n"
        L"/M: posts a SENT event after each block\n"
        L"/U: the text is sent as UTF-16",
        L"2: no data\n"
        L"4: field is no integer, or the data is empty\n"
        L"7: the data could not be sent\n"
        L"444: while listening, id is not the id of a connection" } },
    { L"RECEIVE", L"Takes the oldest received message into a table or a variable.",
      { L"ip RECEIVE [id] [target [field]]",
        L"id: while listening, the id of the connection read; without it the first connection\n"
        L"target: a TABLE item that receives the message, or else a variable that receives its text; "
        L"without it a new TABLE item is made; #ipreceive receives the table's name or the text\n"
        L"field=0: with a table, the field that receives the message; a numeric frame fills the columns",
        L"4: no message is queued for a new table, or target is * or empty\n"
        L"7: the message could not be stored\n"
        L"67: field is no integer; the table's entries are deleted\n"
        L"265: no name could be made for the new table\n"
        L"444: while listening, id is not the id of a connection" } },
    { L"LISTEN", L"Listens for connections, or for UDP messages, at a local address and port.",
      { L"ip LISTEN address port /U",
        L"address: the local address; * for any\n"
        L"port: the local port; no integer or 0 lets the system choose\n"
        L"/U: UDP; without it TCP",
        L"2: fewer than two words after LISTEN\n"
        L"7: the socket could not be made; the ERROR event tells why" } },
    { L"CLOSE", L"Closes the item's socket and, while listening, every accepted connection.",
      { L"ip CLOSE", nullptr, nullptr } },
} };

// In the order of the IP attribute keywords.
constexpr std::array<SWordHelp, 11> kIpAttributes = { {
    { L"LADDR", L"The local address.", { L"ip[!LADDR]", nullptr, nullptr } },
    { L"LPORT", L"The local port.", { L"ip[!LPORT]", nullptr, nullptr } },
    { L"RADDR", L"The remote address.", { L"ip[!RADDR]", nullptr, nullptr } },
    { L"RPORT", L"The remote port.", { L"ip[!RPORT]", nullptr, nullptr } },
    { L"PROTOCOL", L"The protocol, tcp or udp.", { L"ip[!PROTOCOL]", nullptr, nullptr } },
    { L"SERVER", L"1 while the item listens, else 0.", { L"ip[!SERVER]", nullptr, nullptr } },
    { L"CONNECTIONS", L"The connections of a TCP item, joined by ; or of one id; empty for UDP.",
      { L"ip[!CONNECTIONS,id]",
        L"id: the id of one connection; without it every connection", nullptr } },
    { L"MESSAGES", L"The queued messages: the socket id, then each message's description, joined by ;.",
      { L"ip[!MESSAGES,id]",
        L"id: the id of one connection; while listening without it every connection, separated by :",
        nullptr } },
    { L"READY", L"1 when the socket is ready to send, else 0.",
      { L"ip[!READY,id]", L"id: the id of one connection; without it the item's socket", nullptr } },
    { L"RC", L"The code of the last error.", { L"ip[!RC]", nullptr, nullptr } },
    { L"EMSG", L"The text of the last error.", { L"ip[!EMSG]", nullptr, nullptr } },
} };

// In the order of the DDECONV command keywords.
constexpr std::array<SWordHelp, 5> kDdeConvCommands = { {
    { L"POKE", L"Sends data to an item of the partner.",
      { L"conv POKE item format data",
        L"item: the partner's item\n"
        L"format: the format of the data {TEXT: data is a text; XLTABLE: data is a TABLE item sent as XlTable; "
        L"CSV: data is a TABLE item sent as text; UNICODETEXT: data is a text sent as UTF-16}\n"
        L"data: the text or the TABLE item",
        L"1: out of storage\n"
        L"2: fewer than two words after POKE\n"
        L"66: item is empty\n"
        L"67: format is not a format\n"
        L"68: no data, or no TABLE item of that name\n"
        L"268: the table could not be converted\n"
        L"269: the partner did not take the data" } },
    { L"REQUEST", L"Asks the partner for an item's data and stores it in a variable or a table.",
      { L"conv REQUEST item format target [timeout]",
        L"item: the partner's item\n"
        L"format: the format asked for {TEXT: target is a variable; XLTABLE: target is a TABLE item whose "
        L"entries are replaced; CSV: target is a TABLE item whose entries are replaced}\n"
        L"target: the variable or the TABLE item\n"
        L"timeout[ms]=100: how long to wait for the answer",
        L"2: fewer than three words after REQUEST\n"
        L"66: item is empty\n"
        L"67: format is not TEXT, XLTABLE or CSV\n"
        L"68: no TABLE item of that name\n"
        L"69: timeout is negative\n"
        L"270: the request failed; the target stays as it was" } },
    { L"ADVISE", L"Starts an advise loop on an item of the partner.",
      { L"conv ADVISE item format [target] /W | conv ADVISE item format target /H",
        L"item: the partner's item\n"
        L"format: the format of the data {TEXT: text; XLTABLE: XlTable; CSV: text of a table; UNICODETEXT: "
        L"UTF-16 text}\n"
        L"target: /H, the variable or TABLE item that receives the data at every change\n"
        L"/W: a warm loop, notification only\n"
        L"/H: a hot loop, the data with every change",
        L"2: no item\n"
        L"6: neither /W nor /H\n"
        L"66: item is empty\n"
        L"67: format is not a format\n"
        L"68: target is empty\n"
        L"271: the loop could not be started" } },
    { L"STOPADVISE", L"Stops the advise loop on an item, or every loop.",
      { L"conv STOPADVISE [item]",
        L"item: the item whose loop stops; without it every loop, in the order they were started",
        L"272: a loop could not be stopped" } },
    { L"EXECUTE", L"Sends a command to the partner to execute.",
      { L"conv EXECUTE command",
        L"command: the command text",
        L"2: no command\n"
        L"3: more than one word after EXECUTE\n"
        L"66: command is empty\n"
        L"273: the partner did not execute the command" } },
} };

// In the order of the DDECONV attribute keywords.
constexpr std::array<SWordHelp, 4> kDdeConvAttributes = { {
    { L"SERVICE", L"The partner's service.", { L"conv[!SERVICE]", nullptr, nullptr } },
    { L"TOPIC", L"The topic of the conversation.", { L"conv[!TOPIC]", nullptr, nullptr } },
    { L"SERVICEFORMATS", L"The formats the partner offers.", { L"conv[!SERVICEFORMATS]", nullptr, nullptr } },
    { L"ADVISE", L"The number of advise loops, or one loop as item, format, 1 when data came, and the last data.",
      { L"conv[!ADVISE,index]",
        L"index: the 0-based index of the loop; without it the number of loops is given; out of range gives "
        L"an empty text",
        nullptr } },
} };

// In the order of the DCOM command keywords.
constexpr std::array<SWordHelp, 3> kDcomCommands = { {
    { L"INVOKEMETHOD", L"Calls a method of the server.",
      { L"dcom INVOKEMETHOD method [argument...]",
        L"method: the method's name\n"
        L"argument: the arguments, converted to the parameters' types; they are passed in reverse order, the "
        L"last word to the first parameter",
        L"2: no method\n"
        L"263: the call failed, or an argument does not convert" } },
    { L"SETDATA", L"Sets a variable of the server from a text, a number, a table, a signal port or a variable.",
      { L"dcom SETDATA symbol source [field [columns]] /C",
        L"symbol: the server's variable\n"
        L"source: a TABLE item sent as a vector, or with columns as a matrix; else an output port; else a "
        L"variable whose value is sent as a number, or as a text when it is none\n"
        L"field=0: with a table, the first field sent; * for 0\n"
        L"columns=1: with a table, the number of numeric fields sent; * for 1\n"
        L"/C: source itself is sent, as a number or else as a text",
        L"2: no source\n"
        L"58: the fields are not numeric\n"
        L"60: the port's data is of no type that can be sent\n"
        L"67: the table has no entries, or the variable is empty\n"
        L"68: field is not a field of the table\n"
        L"69: columns is no integer above 0\n"
        L"266: the server did not take the data" } },
    { L"GETDATA", L"Gets a variable of the server into a table, an output port or a variable.",
      { L"dcom GETDATA symbol target [field]",
        L"symbol: the server's variable\n"
        L"target: a TABLE item, or a variable naming one, whose entries are replaced by the vector or matrix; "
        L"else an output port; else a variable that receives a text or number, or the name of a new TABLE "
        L"item holding a vector or matrix\n"
        L"field=0: with a table, the first field written; * for 0",
        L"1: out of storage\n"
        L"2: no target\n"
        L"58: the table's fields are not numeric\n"
        L"60: the value does not fit the port's data\n"
        L"67: a table target for a value that is no vector or matrix\n"
        L"68: field is not a field of the table\n"
        L"264: the table cannot grow, or an empty vector or matrix for a variable\n"
        L"265: no name could be made for the new table\n"
        L"266: the port's data could not be set\n"
        L"267: the server gave no value" } },
} };
// clang-format on

} // namespace

// The row order is CONNECT, RESET, SEND, RECEIVE, LISTEN, CLOSE, so index 2 must be SEND in the
// keyword table too. RESET and CLOSE take no words and list no codes, hence their two null texts;
// whoever shows the help has to test for null before reading them.
std::span<const SWordHelp> IpCommandHelp()
{
    // The span points into a constexpr array with static storage, so it stays valid for the whole
    // run and can be kept without a copy. Being constant-initialized, the array is also complete
    // before any dynamic initializer of another source could ask for it.
    return kIpCommands;
}

// Three of the eleven rows, CONNECTIONS, MESSAGES and READY, describe an optional id after the
// keyword; the other rows have no argument text. The code text is null throughout, because a query
// hands back a text and has no result code to explain.
std::span<const SWordHelp> IpAttributeHelp()
{
    // The array's size is written out in its type: a row too many does not compile, but a row too
    // few leaves an empty row at the end, which the span would still count. Change the number
    // together with the rows.
    return kIpAttributes;
}

// These rows run parallel to kSubCommands of the command code as well as to the keyword table, so
// a new sub-command goes to the same position in all three. The codes from 66 upward name the word
// at fault, counted from the item's name as word 1: in "conv POKE item format data" the format is
// word 4 and gives 67, the data is word 5 and gives 68. The codes from 268 to 273 tell instead
// which operation failed.
std::span<const SWordHelp> DdeConvCommandHelp()
{
    return kDdeConvCommands;
}

// The order is that of the attribute handlers: SERVICE, TOPIC, SERVICEFORMATS, ADVISE. ADVISE
// alone takes an index, and its text promises an empty answer for an index out of range; the query
// code keeps that by clearing the text before it looks for the loop.
std::span<const SWordHelp> DdeConvAttributeHelp()
{
    return kDdeConvAttributes;
}

// DCOM has no attribute counterpart to this function, as its items answer no attribute queries.
// The word codes follow the same count as for DDECONV: in "dcom SETDATA symbol source field
// columns" the source is word 4 and gives 67, the field is word 5 and gives 68, and columns is
// word 6 and gives 69.
std::span<const SWordHelp> DcomCommandHelp()
{
    // Three rows, in the order INVOKEMETHOD, SETDATA, GETDATA.
    return kDcomCommands;
}

// A const object at namespace scope is private to its source file unless declared extern before;
// the declaration in IpcHelp.h does that for this and the two objects below, so the include must
// stay. The default of 1000 repeats the starting value in NewIp and has to change with it. Here
// the kind is word 1 and the name word 2, so a bad timeout, word 3, gives 66.
const SArgumentHelp kIpNewHelp { L"NEW IP name [timeout]",
    L"timeout[ms]=1000: how long a send may wait, 0 to 10000; * keeps the default",
    L"3: more than one word after the name\n"
    L"66: timeout is no integer" };

// The four options must agree with the letters the DDECONV row accepts as newOptions, where both
// cases of each letter are listed; the case of U matters, as the text says. The service may be
// empty but the topic may not, so 67, for word 4, has a line and 66 has none. 7 belongs to the
// path where Connect fails and the new item is given up again.
const SArgumentHelp kDdeConvNewHelp { L"NEW DDECONV name service topic /I /U /S /G",
    L"service: the partner's service; empty connects to any service that offers the topic\n"
    L"topic: the topic, not empty\n"
    L"/I: failures are warnings\n"
    L"/U: protects the item; upper-case U makes it the guardian of the shell's other items\n"
    L"/S: accepted; no effect\n"
    L"/G: the item is temporary",
    L"2: fewer than two words after the name\n"
    L"3: more than two words after the name\n"
    L"7: the conversation could not be opened\n"
    L"67: topic is empty" };

// No code stands for a server that was not found, because NewDcom then still returns an item and
// 0. The two codes listed cover the word count, which is the one thing NewDcom checks: "DCOM name"
// gives 2, "DCOM name server extra" gives 3.
const SArgumentHelp kDcomNewHelp { L"NEW DCOM name server",
    L"server: the name of the automation server; the item is made also when it is not found, after the "
    L"failure was shown, and its sub-commands then fail",
    L"2: no server\n"
    L"3: more than one word after the name" };

} // namespace qor
