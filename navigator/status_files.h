// status_files.h - "ROUTICA.MAX" and "ROUTICA.TGT", rewritten every frame
// for other programs.
#pragma once

void write_status_files();
