// navigator_pages.h - the page codes of the navigator's screen and the
// cursor values the pages give a meaning to.
//
// The pages stand in a row that the left and right buttons walk (17 to 26);
// 27 and 28 are reached only by GO from the task selection.
#pragma once

#include <cstdint>

constexpr int32_t kPageUnitInfo = 17;      // unit name and software date
constexpr int32_t kPagePosition = 18;      // cursor 0 latitude, 1 longitude, 2 altitude
constexpr int32_t kPageWind = 19;
constexpr int32_t kPageNavigation = 20;    // cursor -1 comment, 0 status, 1 elevation
constexpr int32_t kPageLastPoint = 21;     // offers last_target
constexpr int32_t kPageTaskPoint = 22;     // next turn point of the task being flown
constexpr int32_t kPageAlphabet = 23;      // turn points by name; cursor: position in name_list
constexpr int32_t kPageTurnDistance = 24;  // turn points by distance; cursor: position in distance_list
constexpr int32_t kPageLandDistance = 25;  // landable points by distance
constexpr int32_t kPageTaskSelect = 26;    // cursor 0 entry view, 1 choosing a task
constexpr int32_t kPageDeclare = 27;       // cursor 0 No, 1 Yes
constexpr int32_t kPageStartTask = 28;     // cursor 0 No, 1 Yes

constexpr int32_t kViewComment = -1;       // page 20 views
constexpr int32_t kViewStatus = 0;
constexpr int32_t kViewElevation = 1;

constexpr int32_t kAnswerNo = 0;           // pages 27 and 28
constexpr int32_t kAnswerYes = 1;

constexpr int32_t kLastTaskLetter = 9;     // task letters A to J
constexpr int32_t kLastTaskScreen = 10;    // task_point on the selection page

// The letters that task_letter 0 to 9 stand for.
constexpr char kTaskLetters[] = "ABCDEFGHIJ";
