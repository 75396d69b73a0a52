// Clears a folder's entries: each is deleted as a file, and whatever cannot
// be deleted now (a file in use, any subfolder) is scheduled for deletion at
// the next restart. Subfolders are not descended into. A link (symbolic
// link, junction) is deleted itself at once and never followed, whether it
// is an entry or the folder itself. Nothing is reported.
#pragma once

void DirPurge(const char* directory);
