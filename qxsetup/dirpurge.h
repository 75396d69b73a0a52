// Clears a folder's entries: each is deleted as a file, and whatever cannot
// be deleted now (a file in use, any subfolder) is scheduled for deletion at
// the next restart. Subfolders are not descended into. A link (symbolic
// link, junction) is deleted itself at once and never followed, whether it
// is an entry or the folder itself. Nothing is reported.
//
// Other accounts may be able to write the folder: it is held open for the
// whole purge and every entry is listed and deleted through that handle, so
// swapping the folder or an entry for a link meanwhile leads the purge
// nowhere else. A name that cannot be handled exactly (one holding "/" or
// "\\", which Linux allows) is left alone, neither deleted nor scheduled.
#pragma once

#include <functional>
#include <string>
#include <vector>

void DirPurge(const char* directory);

// DirPurge with the step that schedules the entries left for the restart
// handed in (DirPurge's own asks platform::files::DeleteOnRestart); it is
// called once per purge with every such entry's path, or not at all.
using RestartScheduler = std::function<void(const std::vector<std::string>& paths)>;
void DirPurge(const char* directory, const RestartScheduler& scheduleForRestart);
