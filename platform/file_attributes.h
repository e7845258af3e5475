// The extended attributes of a file (ACLs and security labels among them), which a replacement
// takes over from the file it replaces.
#pragma once

// Gives the file open as to exactly the extended attributes of the file open as from: sets
// each one it lacks or holds with another value, and removes any it has that from lacks (one
// it gained from its folder). True when to then holds exactly from's attributes; false where
// the system refused any of that or kept to different.
bool copy_attributes(int from, int to);
