/*
 * Holds the help texts of the FILE item as constant tables: its commands, its general attributes
 * and the NEW FILE form. An entry joins a keyword and a summary with the usage, the argument lines
 * and the refusal codes, and a null pointer marks a part that does not apply. Entries are found by
 * position, so a keyword added or moved in its table needs the same change here. The array sizes
 * are written out: too many entries do not compile, but too few do and leave null entries at the
 * end. In the texts " | " separates alternative forms and a line break separates arguments or
 * codes.
 */
#include "runtime/items/FileHelp.h"

#include <array>

namespace qor {

namespace {

// clang-format off
// In the order of the FILE command keywords. The sub-commands from POSITION to SORT work on an
// XML item only (454 on other items); FIND, LOAD and SAVE of an XML item have their XML forms.
// /S (or ?) makes many refusals warnings.
constexpr std::array<SWordHelp, 29> kCommands = { {
    { L"STATUS", L"Reads the information of a file or folder into the item.",
      { L"f STATUS path /S", L"path: the file or folder\n/S: refusals are warnings",
        L"2: no path\n66: the information of path cannot be read" } },
    { L"DELETE", L"Deletes a file.",
      { L"f DELETE path /S", L"path: the file\n/S: refusals are warnings (275)",
        L"2: no path\n46: no such file\n275: the file could not be deleted" } },
    { L"RENAME", L"Renames or moves a file.",
      { L"f RENAME old new /S", L"old: the file\nnew: its new path\n/S: refusals are warnings (276)",
        L"2: fewer than two paths\n276: the file could not be renamed" } },
    { L"COPY", L"Copies a file.",
      { L"f COPY source destination", L"source: the file copied\ndestination: the path of the copy",
        L"2: fewer than two paths\n277: the file could not be copied" } },
    { L"FIND", L"Finds the first file or folder that matches a pattern; an XML item finds an element.",
      { L"f FIND [pattern] /D | f FIND tag [condition [connector condition]...] /N /Y /D /P /O /I | "
        L"f FIND table field tag [condition [connector condition]...] /R /Y",
        L"pattern=*: the wildcard pattern of the names; the item then holds the information of the file found\n"
        L"tag: the tag of the XML element looked for\n"
        L"condition: XML: name (the attribute exists), name:op (= or != exists, ! or == missing) or name:op:value "
        L"with ==, !=, <, <=, >, >= on numbers or =I, !I, =R, !R, =SI, !SI, =SR, !SR, =RI, !RI, =RR, !RR on texts\n"
        L"connector: XML: joins the result so far to the next condition, from left to right {AND; &&; OR; ||}\n"
        L"table: a TABLE item that receives the positions of all elements found\n"
        L"field: the field of table for the positions\n"
        L"/D: finds folders instead of files; XML: a document type node\n"
        L"/N: XML: goes on from the current element instead of the start\n"
        L"/Y: XML: tag compares as a type\n"
        L"/P: XML: a processing instruction\n"
        L"/O: XML: leaves the current element first\n"
        L"/I: XML: enters the element found\n"
        L"/R: XML table form: searches the whole subtree",
        L"2: XML: no tag, or a condition without its connector\n"
        L"3: XML: too many words\n"
        L"4: XML: a malformed condition\n"
        L"67: XML: no such field\n"
        L"280: no file matches\n"
        L"297: XML: no such element" } },
    { L"NEXT", L"Finds the next file or folder of the last FIND.",
      { L"f NEXT", nullptr, L"281: no other file matches" } },
    { L"LOAD", L"Loads lines of a section or text file into a table, a record of a binary file into an item, "
               L"or an XML document.",
      { L"f LOAD table [name] [qualifier] /S | f LOAD item [record] /S | f LOAD [path] /S",
        L"table: the TABLE item that receives the lines\n"
        L"name: a section file's section, needed (* counts as missing); a text file loads all its lines "
        L"from the read position whatever the name\n"
        L"qualifier: the section's qualifier, its header being name and qualifier with a blank between; * "
        L"or missing: the header is the name alone\n"
        L"item: the item a record of a binary file is loaded into\n"
        L"record: the record index, from 0; needed for a binary file\n"
        L"path: XML: the file loaded; missing: the item's path\n"
        L"/S: refusals are warnings",
        L"2: no table or item\n"
        L"66: no such TABLE item or item\n"
        L"67: record is not an integer\n"
        L"195: the item is no XML, binary, text or section file\n"
        L"220: a section of a file that is no section file\n"
        L"221: a section file without name, or with name *\n"
        L"222: the item holds nothing to load into\n"
        L"223: no record index, or a negative one\n"
        L"224: no such record\n"
        L"226: the record header is corrupted\n"
        L"233: a binary record could not be loaded\n"
        L"234: a text file could not be loaded\n"
        L"235: a section could not be loaded\n"
        L"282: the XML document could not be loaded\n"
        L"377: with /S, a binary record could not be loaded\n"
        L"418: no such section\n"
        L"419: the section file is empty" } },
    { L"SAVE", L"Saves table lines as a section or text file, an item as a record of a binary file, "
               L"or the XML document.",
      { L"f SAVE table [name] [qualifier] /S | f SAVE item [record] /1 /2 /3 /4 /S | f SAVE [path] /S",
        L"table: the TABLE item whose lines are saved\n"
        L"name: a section file's section, needed (* counts as missing); a text file gets all the lines "
        L"at the write position whatever the name\n"
        L"qualifier: the section's qualifier, its header being name and qualifier with a blank between; * "
        L"or missing: the header is the name alone\n"
        L"item: a TABLE, VALUE or number item written as a record; *: clears the file or deletes the record\n"
        L"record=-1: the record overwritten, of the same shape; -1: appended\n"
        L"path: XML: the file written; missing: the item's path\n"
        L"/1: 16-bit integer values\n"
        L"/2: 32-bit integer values\n"
        L"/3: 32-bit float values\n"
        L"/4: 64-bit float values (the default)\n"
        L"/S: refusals are warnings",
        L"2: no table or item\n"
        L"66: no such TABLE item or item\n"
        L"67: record is not an integer\n"
        L"195: the item is no XML, binary, text or section file\n"
        L"221: a section file without name, or with name *\n"
        L"230: the item is no table, value or number\n"
        L"231: a binary record could not be written\n"
        L"236: a text file could not be written\n"
        L"237: a section could not be written\n"
        L"283: the XML document could not be saved" } },
    { L"LIST", L"Lists the section headers of a section file, or the records of a binary file, into a table.",
      { L"f LIST table [name] [qualifier] /S",
        L"table: the TABLE item that receives the list\n"
        L"name: sections of this name only; * or missing: all\n"
        L"qualifier: sections of this qualifier only; * or missing: all\n"
        L"/S: refusals are warnings",
        L"2: no table\n"
        L"7: the list could not be made\n"
        L"66: no such TABLE item\n"
        L"196: the item is no section or binary file" } },
    { L"SYNC", L"Writes the sections of a section file back to the file.",
      { L"f SYNC", nullptr, L"7: the sections could not be written" } },
    { L"LOCK", L"Locks the item, waiting for it or for a time.",
      { L"f LOCK [timeout] /S",
        L"timeout[ms]: the longest wait; below 1 or no number: 10; missing: waits without limit\n"
        L"/S: a refusal is a warning",
        L"348: the lock was held elsewhere for the whole wait" } },
    { L"UNLOCK", L"Releases one level of the item's lock.", { L"f UNLOCK", nullptr, nullptr } },
    { L"POSITION", L"Goes to, restores or drops a named position of the XML document, or compares two positions.",
      { L"f POSITION name [other] /D /R /G /E /C /S",
        L"name: the position; not a number\n"
        L"other: /E: the position compared with; missing: the current element\n"
        L"/D: drops the position; without name the current one (with /C its subtree too)\n"
        L"/R: goes to the position and drops it\n"
        L"/G: goes to the position\n"
        L"/E: succeeds when name and other are the same position\n"
        L"/C: with /D, drops the positions of the subtree\n"
        L"/S: refusals are warnings",
        L"6: not exactly one of /D, /R, /G and /E\n"
        L"7: the current position could not be dropped\n"
        L"66: name is a number\n"
        L"67: other is a number\n"
        L"197: /E without name\n"
        L"284: the position could not be dropped\n"
        L"285: the position could not be restored\n"
        L"286: the position could not be gone to\n"
        L"304: the positions differ" } },
    { L"ADDFILE", L"Adds the current element of another XML item, with its subtree, to the document.",
      { L"f ADDFILE source [table] /B /O /R /I /D /C /N /S",
        L"source: the XML FILE item whose current element is added\n"
        L"table: a TABLE item passed to the insertion\n"
        L"/B: before the current element\n"
        L"/O: leaves the current element first\n"
        L"/R: replaces the current element\n"
        L"/I: enters the element added\n"
        L"/D: deletes the element from source afterwards\n"
        L"/C: adds the children of source's current element instead\n"
        L"/N: without the document type check\n"
        L"/S: refusals are warnings",
        L"2: no source\n"
        L"97: source is no XML item\n"
        L"287: the element could not be added" } },
    { L"ADDTABLE", L"Adds an element for each entry of a table, its cells as attributes or as data.",
      { L"f ADDTABLE table tag /F /B /I /O /R /D /C /T /S",
        L"table: the TABLE item\n"
        L"tag: the tag of the elements; with /F the field whose cells give the tags\n"
        L"/F: the tags come from a field\n"
        L"/B: before the current element\n"
        L"/I: enters the current element first\n"
        L"/O: leaves the element afterwards\n"
        L"/R: deletes the current element first\n"
        L"/D: the entry's text becomes the element's data instead of attributes\n"
        L"/C: with /D, as a CDATA section\n"
        L"/T: goes on after a failed entry, which is tagged\n"
        L"/S: refusals are warnings",
        L"2: fewer than two words\n"
        L"5: /F with /D or /C\n"
        L"66: no such TABLE item\n"
        L"67: no such field\n"
        L"127: an element could not be added\n"
        L"128: the data of an element could not be set" } },
    { L"ADDELEMENT", L"Adds an element with attributes, or a copy of another item's current element.",
      { L"f ADDELEMENT tag [name value]... /B /O /F /L /R /I /S | f ADDELEMENT source /C",
        L"tag: the new element's tag\n"
        L"name: an attribute's name\n"
        L"value: its value\n"
        L"source: /C: the XML item whose current element's tag and attributes are copied\n"
        L"/B: before the current element\n"
        L"/O: leaves the current element first\n"
        L"/F: at the first element\n"
        L"/L: at the last element\n"
        L"/R: replaces the current element\n"
        L"/I: enters the new element\n"
        L"/C: copies source's current element\n"
        L"/S: refusals are warnings",
        L"2: an attribute without its value\n"
        L"66: source is no XML item\n"
        L"127: the element could not be added\n"
        L"129: there is no first element\n"
        L"130: there is no last element\n"
        L"131: an attribute could not be set" } },
    { L"SETATTRIBUTE", L"Sets attributes of the current element or its parent, of the elements a selector matches, "
                       L"or of the positions in a table.",
      { L"f SETATTRIBUTE name value [name value]... /P /S | f SETATTRIBUTE selector name value... /R /Y | "
        L"f SETATTRIBUTE table field name value... /F /T /R",
        L"name: an attribute's name; empty or *: skipped in the selector and table forms\n"
        L"value: its value; /F: the field whose cells hold the values\n"
        L"selector: the tag of the elements set; empty: *\n"
        L"table: a TABLE item whose field holds positions\n"
        L"field: the field of the positions\n"
        L"/P: sets the attributes of the parent\n"
        L"/R: selector form: recursive; table form: drops each position afterwards\n"
        L"/Y: selector compares as a type\n"
        L"/F: values are fields of table\n"
        L"/T: only the tagged entries\n"
        L"/S: refusals are warnings",
        L"2: too few words\n"
        L"65: no such field of positions\n"
        L"131: an attribute could not be set\n"
        L"132: there is no current element\n"
        L"133: an attribute of the parent could not be set" } },
    { L"DELETEELEMENT", L"Deletes the current element or its children, or the elements at the positions in a table.",
      { L"f DELETEELEMENT [tag] /C | f DELETEELEMENT table field /C /R /T",
        L"tag: only when the element has this tag\n"
        L"table: a TABLE item whose field holds positions\n"
        L"field: the field of the positions\n"
        L"/C: deletes the children only; with /R drops the positions of the subtrees too\n"
        L"/R: table form: drops the positions instead of deleting\n"
        L"/T: only the tagged entries",
        L"67: no table or no such field\n"
        L"132: there is no current element" } },
    { L"SETDATA", L"Sets the data of the current element from a text or a table.",
      { L"f SETDATA text /C | f SETDATA table [first count] /T /N /V /C",
        L"text: the data\n"
        L"table: /T: the TABLE item whose text or numbers become the data\n"
        L"first: /N: the first field\n"
        L"count: /N: the number of fields\n"
        L"/C: as a CDATA section\n"
        L"/T: the data comes from a table\n"
        L"/N: the numbers of the fields\n"
        L"/V: with /N, the numbers are written as vectors",
        L"2: no text or table\n"
        L"66: no such TABLE item\n"
        L"67: first is not an integer of at least 0\n"
        L"68: count is not an integer of at least 1\n"
        L"134: the data could not be set\n"
        L"216: the fields run past the table's width" } },
    { L"GETDATA", L"Gives the data of the current element to a variable or a table.",
      { L"f GETDATA variable | f GETDATA table [first count] /T /N /V",
        L"variable: the variable that receives the data\n"
        L"table: /T: the TABLE item that receives the data\n"
        L"first: /N: the first field\n"
        L"count: /N: the number of fields\n"
        L"/T: into a table\n"
        L"/N: as numbers into fields\n"
        L"/V: with /N, the numbers are read as vectors",
        L"2: no variable or table\n"
        L"66: no such TABLE item\n"
        L"67: first is not an integer of at least 0\n"
        L"68: count is not an integer of at least 1\n"
        L"135: the data could not be read\n"
        L"216: the fields run past the table's width" } },
    { L"GOTO", L"Moves to an element or node: the next, the first or the last, in or out of the current one.",
      { L"f GOTO [tag] /F /L /N /I /O /R /E /C /P /D",
        L"tag: the tag of the element gone to; missing with no option: the first element of the document\n"
        L"/F: the first\n"
        L"/L: the last\n"
        L"/N: the next (the default with a tag)\n"
        L"/I: enters the element afterwards\n"
        L"/O: leaves the current element first\n"
        L"/R: selects nothing afterwards\n"
        L"/E: an element (the default)\n"
        L"/C: a comment\n"
        L"/P: a processing instruction\n"
        L"/D: a document type node",
        L"129: there is no first one\n"
        L"130: there is no last one\n"
        L"136: there is no next one" } },
    { L"ROOT", L"Sets the name and attributes of the root element, and checks its attributes.",
      { L"f ROOT [name] [attribute value]... /D",
        L"name: the root's new name; *: keeps it\n"
        L"attribute: an attribute of the root\n"
        L"value: its value\n"
        L"/D: removes the root's name first",
        L"137: the root could not be set\n"
        L"138: an attribute of the root could not be set\n"
        L"139: required attributes of the root are missing" } },
    { L"ADDNODE", L"Adds a comment, document type, element or processing instruction node.",
      { L"f ADDNODE text [attribute value]... /C /D /E /P /O /F /L /R /B /I",
        L"text: the node's text (an element's tag)\n"
        L"attribute: an element's attribute\n"
        L"value: its value\n"
        L"/C: a comment\n"
        L"/D: a document type node\n"
        L"/E: an element\n"
        L"/P: a processing instruction\n"
        L"/O: leaves the current element first\n"
        L"/F: at the first node\n"
        L"/L: at the last node\n"
        L"/R: replaces the current node\n"
        L"/B: before the current node\n"
        L"/I: enters the new node",
        L"2: no text\n"
        L"5: none of /C, /D, /E and /P\n"
        L"6: no option\n"
        L"129: there is no first node\n"
        L"130: there is no last node\n"
        L"131: an attribute could not be set\n"
        L"140: the current node could not be deleted\n"
        L"288: the node could not be added" } },
    { L"DOCTYPE", L"Adds lines to the document type.",
      { L"f DOCTYPE words...", L"words: the text of the lines", L"2: no words\n141: the document type was refused" } },
    { L"VALIDATE", L"Checks the document against its document type.",
      { L"f VALIDATE [table] [source] /P /C /A /R /S /I",
        L"table: a TABLE item emptied first that receives a line for each invalid element\n"
        L"source: /I: the XML item whose current element is checked in place after the current element\n"
        L"/P: checks the elements' positions\n"
        L"/C: checks the counts of the children\n"
        L"/A: checks the attributes; none of /P, /C and /A: all three\n"
        L"/R: checks the children too, recursively\n"
        L"/S: each line begins with the name of a position saved at the element\n"
        L"/I: checks with source's current element added",
        L"2: /I without table\n"
        L"67: /I without a source element\n"
        L"124: the check failed" } },
    { L"EXTRACTFILE", L"Makes another XML item an outline of the elements with given tags, or removes the outline.",
      { L"f EXTRACTFILE target attribute [tag flag]...",
        L"target: another XML FILE item that receives the outline\n"
        L"attribute: the attribute of the outline's elements that holds the position of the element they mirror; "
        L"alone: the outline is removed\n"
        L"tag: a tag of the elements mirrored\n"
        L"flag: a decimal number; not 0: the element is mirrored with what it holds",
        L"2: too few words, or a tag without its flag\n"
        L"66: target is no other XML item, or attribute is empty\n"
        L"142: the outline could not be removed\n"
        L"143: the outline could not be made" } },
    { L"EXTRACTTABLE", L"Extracts positions, tags, attributes, data counts or references of elements into a table.",
      { L"f EXTRACTTABLE table positionfield selector tagfield [attribute field]... /1 /A /P /R /Y | "
        L"f EXTRACTTABLE table selector field... /M=A | f EXTRACTTABLE table tag field countfield /M=N | "
        L"f EXTRACTTABLE table tag attribute field countfield /M=V | "
        L"f EXTRACTTABLE table reffield idfield [attribute field]... /M=R /T",
        L"table: the TABLE item that receives the entries\n"
        L"positionfield: the field of the elements' positions\n"
        L"selector: the elements extracted; empty: *\n"
        L"tagfield: the field of their tags\n"
        L"attribute: an attribute extracted\n"
        L"field: its field\n"
        L"countfield: a numeric field for the counts\n"
        L"/M: the form {G: elements (the default); A: attribute values; N: data counts; V: attribute value counts; "
        L"R: referenced elements}\n"
        L"/1: only elements that have at least one of the attributes\n"
        L"/A: only elements that have all of the attributes\n"
        L"/P: the parent flag of the extraction\n"
        L"/R: searches the whole subtree\n"
        L"/Y: tags compare as types\n"
        L"/T: /M=R: only the tagged entries",
        L"2: too few words\n"
        L"66: no such TABLE item\n"
        L"135: the data could not be extracted" } },
    { L"SORT", L"Sorts the children of the current element by an attribute.",
      { L"f SORT [attribute] /N /D",
        L"attribute: the sort attribute, kept for later sorts; missing: the kept one\n"
        L"/N: only sets the attribute\n"
        L"/D: without attribute, forgets the kept one",
        nullptr } },
    { L"SAMENAME", L"Succeeds when two paths name the same file.",
      { L"f SAMENAME path other", L"path: a path\nother: the path compared",
        L"2: fewer than two paths\n3: more than two paths\n54: a path is invalid\n"
        L"464: the paths name different files" } },
} };

// In the order of the FILE attribute keywords. The time stamps are local times; without file
// information most attributes are empty.
constexpr std::array<SWordHelp, 22> kAttributes = { {
    { L"PATH", L"The full path.", { L"f[!PATH]", nullptr, nullptr } },
    { L"DRIVE", L"The drive part of the path.", { L"f[!DRIVE]", nullptr, nullptr } },
    { L"DIRECTORY", L"The folder part of the path.", { L"f[!DIRECTORY]", nullptr, nullptr } },
    { L"NAME", L"The name without its extension.", { L"f[!NAME]", nullptr, nullptr } },
    { L"EXTENSION", L"The extension.", { L"f[!EXTENSION]", nullptr, nullptr } },
    { L"CREATED", L"The creation time as yyyy.mm.dd  hh.mm.", { L"f[!CREATED]", nullptr, nullptr } },
    { L"MODIFIED", L"The time of the last change as yyyy.mm.dd  hh.mm.", { L"f[!MODIFIED]", nullptr, nullptr } },
    { L"ATTRIBUTES", L"Directory, System, Hidden or Normal.", { L"f[!ATTRIBUTES]", nullptr, nullptr } },
    { L"ACCESS", L"The access: Read, Write or Append (text and binary files), else Write or Read (read-only).",
      { L"f[!ACCESS]", nullptr, nullptr } },
    { L"SIZE", L"The size in bytes.", { L"f[!SIZE]", nullptr, nullptr } },
    { L"TYPE", L"The item's kind: FILE, LIST, TEXT, BINARY, SECTION, XML or GDX.", { L"f[!TYPE]", nullptr, nullptr } },
    { L"SHELL", L"The shell that owns the item, as X and eight hex digits.", { L"f[!SHELL]", nullptr, nullptr } },
    { L"USERS", L"The share count of the item's object (its items and other holders).",
      { L"f[!USERS]", nullptr, nullptr } },
    { L"LASTACCESS", L"The time of the last access as yyyy.mm.dd  hh.mm.", { L"f[!LASTACCESS]", nullptr, nullptr } },
    { L"BININFO", L"The record the last LOAD or SAVE of a binary file reached; -1 for other kinds.",
      { L"f[!BININFO]", nullptr, nullptr } },
    { L"CHANGED", L"The change flag; 1 as argument clears it after the read.",
      { L"f[!CHANGED,clear]", L"clear: 1 clears the flag", nullptr } },
    { L"FILENAME", L"The name with its extension.", { L"f[!FILENAME]", nullptr, nullptr } },
    { L"MTSTAMP", L"The time of the last change in minutes from 1970-01-03 00:00 local time.",
      { L"f[!MTSTAMP]", nullptr, nullptr } },
    { L"CTSTAMP", L"The creation time in minutes from 1970-01-03 00:00 local time.",
      { L"f[!CTSTAMP]", nullptr, nullptr } },
    { L"ATSTAMP", L"The time of the last access in minutes from 1970-01-03 00:00 local time.",
      { L"f[!ATSTAMP]", nullptr, nullptr } },
    { L"UNCPATH", L"The universal (network) form of the path.", { L"f[!UNCPATH]", nullptr, nullptr } },
    { L"UNCDIRECTORY", L"The universal (network) form of the folder.", { L"f[!UNCDIRECTORY]", nullptr, nullptr } },
} };
// clang-format on

} // namespace

// clang-format off
const SArgumentHelp kFileNewHelp = {
    L"NEW FILE name [path] /F /L /T /B /S /X /Y /R /W /A /D /C /P /E /8 | "
    L"NEW FILE name path kind values records /Y /D",
    L"path: the file; needed for /T, /B, /Y and /S\n"
    L"kind: /Y: the element kind of a new file {1: 16-bit integer; 2: 32-bit integer; 3: 32-bit float; "
    L"4: 64-bit float}\n"
    L"values: /Y: the values per record of a new file\n"
    L"records: /Y: the records of a new file\n"
    L"/I: soft: a refusal gives 318 as a warning\n"
    L"/u: the item is protected: DELETE refuses it\n"
    L"/U: the items that exist now are guarded until this item goes\n"
    L"/G: the item is temporary: it goes when the macro that made it ends\n"
    L"/F: a plain file item for file operations (the default)\n"
    L"/L: a list item\n"
    L"/T: a text file; read unless /W or /A\n"
    L"/B: a binary data file; written unless /R\n"
    L"/Y: a binary data file of records written by the program\n"
    L"/S: a section file\n"
    L"/X: an XML document\n"
    L"/R: /B: opened for reading\n"
    L"/W: /T: opened for writing\n"
    L"/A: /T: opened for appending\n"
    L"/D: /B and /Y: the file is emptied\n"
    L"/C: /T and /S: lines continue after a backquote\n"
    L"/P: /T and /S: the text is preprocessed\n"
    L"/E: /X: the file is held open exclusively\n"
    L"/8: /T and /S: the text is read and written as UTF-8",
    L"2: no path for /T, /B, /Y or /S\n"
    L"318: with /I, the item could not be made\n"
    L"320: the item could not be made for no given reason"
};
// clang-format on

std::span<const SWordHelp> FileCommandHelp()
{
    // The array becomes a span without a copy. It and its texts have static storage, so the span
    // stays valid for the whole run and callers may keep it, but they cannot change it. The index
    // is that of the command keyword: 0 is STATUS, 12 is POSITION and 27 is SORT, so the commands
    // for XML items only are 12 to 27, and SAMENAME at 28 is open to other items again. A command
    // inserted in between shifts these numbers.
    return kCommands;
}

std::span<const SWordHelp> FileAttributeHelp()
{
    // The index is also that of the entry in kFileAttributes that answers the word, so the two
    // arrays must change together: 15 is CHANGED in both, the one general attribute that reads an
    // argument. If they drift apart, the help describes one attribute while the query answers
    // another, and nothing at compile time tells. The words that only binary data files or XML
    // documents answer come from keyword tables of their own and have no entry in this span. Like
    // the commands, it points to static storage and needs no copy.
    return kAttributes;
}

} // namespace qor
