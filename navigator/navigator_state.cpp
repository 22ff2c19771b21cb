// navigator_state.cpp - the navigation computer's control state and its two
// screen lines, with their values at module load.
#include "navigator_state.h"

NavigatorState navigator;

char title_line[kScreenLineChars + 1];
char second_line[kScreenLineChars + 1];
