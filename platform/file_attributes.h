// The extended attributes of a file (ACLs and security labels among them), which a replacement
// takes over from the file it replaces.
#pragma once

// Gives the file open as to exactly the extended attributes of the file open as from: sets
// each one it lacks or holds with another value, and removes any it has that from lacks (one
// it gained from its folder). False where the system refused any of that.
bool copy_attributes(int from, int to);
// True when both open files have the same extended attributes with the same values.
bool same_attributes(int a, int b);
