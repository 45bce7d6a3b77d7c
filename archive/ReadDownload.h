#pragma once

#include <functional>

#include "ArchiveDownload.h"

class CDriver;

// A record as the archive keeps it, with what the opened instrument's record cache knows of it.
ArchiveRecord archiveRecord(CDriver& driver, int number, const DatabaseRecord& r);
// The opened instrument's identity, without its records.
void readIdentity(CDriver& driver, ArchiveDownload& download);
// Reads the opened instrument's identity and every record. False when an exchange failed (the driver has
// reported it). `progress` is told of each record.
bool readDownload(CDriver& driver, ArchiveDownload& download,
                  const std::function<void(int done, int count)>& progress = {});
