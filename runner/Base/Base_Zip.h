// ZIP extraction into the save area.
#pragma once

// Writes every entry of the archive at archivePath to destination + "/" +
// entry name, creating folders on the way. Entries of size 0 (folders, empty
// files) write nothing; entries whose name is absolute or climbs out of the
// destination with ".." are skipped. An empty destination writes nothing
// (each entry with content is a failed write). When nameBuffer is given, the path of
// entry i (i < nameSlots) is written at nameBuffer + i * slotSize, cut to
// slotSize - 1 characters. Answers the number of entries in the archive, 0
// when it cannot be opened.
int Command_Unzip(const char* archivePath, const char* destination, int nameSlots, int slotSize, char* nameBuffer);

// True for an entry name that stays inside the folder it is extracted to:
// relative, not empty, and no ".." component.
bool Zip_IsSafeEntryName(const char* name);
