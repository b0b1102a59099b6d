// The sound library's parts of the built-in commands (runtime/items/CommandHooks.h): LOAD and
// UNLOAD SOUNDFILE, SEGMENT of a range against the current sound file, SFTRUNCATE. They run on
// the calling shell's thread, through the sound state of its shell and environment.
#pragma once

#include "base/shell/CommandRegistry.h"

namespace qor {

class CCommandHookRegistry;
class CHostExtensionRegistry;
class CItemHost;

// Registers the sound library's state kind (SoundStateKind) and its command hooks, at start-up
// before the first environment exists; false when one of them was registered already (the
// others are registered all the same).
[[nodiscard]] bool RegisterSoundHooks(CHostExtensionRegistry& states, CCommandHookRegistry& commands);

// LOAD SOUNDFILE path [rate channels kind type|header] with /C, /R, /L; /I or /S index|name
// selects a loaded file; /D table reads the current file's segments into a directory table.
// argv[0] is the kind word.
int LoadSoundFileCommand(CItemHost& host, SCommandCall& call);
// UNLOAD SOUNDFILE names...: argv[0] is the kind word.
int UnloadSoundFileCommand(CItemHost& host, SCommandCall& call);
// SEGMENT range [/S]: the range against the current sound file, as "begin end length".
int SoundFileSegmentCommand(CItemHost& host, SCommandCall& call);
// SFTRUNCATE range: the current sound file cut down to the range; its new frame count.
int TruncateSoundFileCommand(CItemHost& host, SCommandCall& call);

} // namespace qor
