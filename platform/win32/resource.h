// Resource ids shared by tarnlow.rc and the code. The program icon has the lowest id, so the
// shell shows it for the file.
#pragma once

#define TARNLOW_ICON_PROGRAM 1
#define TARNLOW_ICON_HOST 2
#define TARNLOW_ICON_SETUP 3
