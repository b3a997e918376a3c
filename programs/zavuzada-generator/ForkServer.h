#pragma once
// The generator child as the fork server of script children: it loads the
// PHP module once and forks a child for each channel the server passes it,
// so that a script child starts with the module loaded and bound. Nothing
// of PHP runs here: each forked child starts its own runtime.
namespace zz {

// Loads the module, reports Ready on control and forks until the server
// closes control; then ends the process. Returns only in a forked child:
// it leads a group of its own, is the server's child, and has its channel
// as control (the fork server's socket is closed in it), on which it has
// sent its process id (Forked). A fork that fails closes the channel.
void ServeForks(int control);

}  // namespace zz
