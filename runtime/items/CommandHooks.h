// The parts of built-in commands whose work belongs to a library above the interpreter's
// dependencies: the sound-file forms of LOAD, UNLOAD, SEGMENT and SFTRUNCATE (the sound
// library) and REST (the communication layer). The interpreter keeps the commands' rows, checks
// their words as for every command and does its own forms; a part of this list it runs only
// through the handler that the owning library installs at start-up, and without one it answers
// as for a form it does not know.
//
// Threads: the registry is filled before any shell exists and only read afterwards; a handler
// runs on the thread of the shell whose command it serves.
#pragma once

#include <array>
#include <cstddef>

#include "base/shell/CommandRegistry.h"

namespace qor {

class CItemHost;

enum class CommandHook : unsigned char {
    LoadSoundFile, // LOAD SOUNDFILE: argv[0] is the kind word, the file's words follow
    UnloadSoundFile, // UNLOAD SOUNDFILE: argv[0] is the kind word, the files' names follow
    SoundFileSegment, // SEGMENT range: the range against the current sound file
    TruncateSoundFile, // SFTRUNCATE range
    Rest, // REST tag method url ...
};
inline constexpr std::size_t kCommandHookCount = 5;

// A hook's handler: called as the command's handler would be, with the shell as host.
using CommandHookHandler = int (*)(CItemHost& host, SCommandCall& call);

class CCommandHookRegistry {
public:
    // Installs the handler of the hook; false (and nothing changes) for a null handler and for a
    // hook that has one already.
    [[nodiscard]] bool Add(CommandHook hook, CommandHookHandler handler);
    // The hook's handler, or null.
    CommandHookHandler Find(CommandHook hook) const { return m_handlers[static_cast<std::size_t>(hook)]; }
    // Forgets every handler.
    void Clear() { m_handlers = {}; }

private:
    std::array<CommandHookHandler, kCommandHookCount> m_handlers {};
};

// The process-wide registry.
CCommandHookRegistry& CommandHookRegistry();
// The process-wide registry's handler of the hook, or null.
CommandHookHandler FindCommandHook(CommandHook hook);

} // namespace qor
