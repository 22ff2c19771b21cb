// The six buttons: power-on, the page walk with its entry actions, the
// cursors of each page, GO on every page, and the task flow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buttons.h"
#include "gauge_fixture.h"
#include "nav_solution.h"
#include "navigator_state.h"
#include "small_world.h"
#include "waypoint_table.h"

namespace {

using namespace small_world;

using Button = int32_t (*)(PIXPOINT *, uint32_t);

// Presses the button handlers against a small waypoint file and compares the shared globals they
// change: navigator, selected_point, waypoints and distance_text. A test either writes a page and
// cursor straight into navigator or walks there with presses, which matters because the entry
// action of a page runs only on a press. The file is read at power-on, so a test that writes a new
// database must switch off and on before using it. TaskFlow extends the common fixture by opening
// the first task screen. Names are compared without their padding, and a name of spaces alone
// becomes empty.
std::string selected_name()
{
    std::string name = selected_point.name;
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

class Buttons : public GaugeTest {
protected:
    void SetUp() override
    {
        GaugeTest::SetUp();
        set_position(0, 0); // at Home
        panel_.vars[335] = 2; // kilometres
        nav.units = 2;
        // The unit is on when a test body begins, so the first press of press_on inside a test
        // switches it off.
        press(press_on);
    }
};

// --- ON -------------------------------------------------------------------

TEST_F(Buttons, PowerOnAimsAtTheHomePointAndKeepsTheTaskFields)
{
    press(press_on); // off
    // These values differ from the power-on state, which makes a reset visible. The fields from
    // page to distance_index must be reset or aimed anew, while on_task and the three task fields
    // must survive.
    navigator.page = 23;
    navigator.cursor = 2;
    navigator.target = 4;
    navigator.last_target = 5;
    navigator.alphabet_index = 3;
    navigator.distance_index = 1;
    navigator.on_task = 1;
    navigator.task_letter = 3;
    navigator.task_point = 4;
    navigator.task_point_index = 7;
    press(press_on);
    EXPECT_EQ(navigator.powered, 1);
    EXPECT_EQ(navigator.page, 20);
    EXPECT_EQ(navigator.cursor, 0);
    EXPECT_EQ(navigator.target, kHome); // the third record carries the H
    EXPECT_EQ(navigator.last_target, 0);
    EXPECT_EQ(navigator.alphabet_index, 0);
    EXPECT_EQ(navigator.distance_index, 0);
    EXPECT_EQ(selected_name(), "Home");
    EXPECT_EQ(navigator.on_task, 1);
    EXPECT_EQ(navigator.task_letter, 3);
    EXPECT_EQ(navigator.task_point, 4);
    EXPECT_EQ(navigator.task_point_index, 7);
}

TEST_F(Buttons, PowerOnTakesTheFirstUpperCaseHInFileOrder)
{
    struct Row {
        const char *file;
        int32_t target;
    };
    // The first file has no H, so the target falls back to record 0. In the second, the lower-case
    // h of "Th" does not count and record 1 wins over the later "HL".
    const Row rows[] = {
        {"1,00:01:00N,000:00:00E,1M,T,One,\n2,00:02:00N,000:00:00E,1M,T,Two,\n", 0},
        {"1,00:01:00N,000:00:00E,1M,Th,One,\n2,00:02:00N,000:00:00E,1M,TH,Two,\n"
         "3,00:03:00N,000:00:00E,1M,HL,Three,\n",
         1},
    };
    for (const Row &row : rows) {
        write_database(row.file);
        press(press_on); // off
        // A leftover 5 would be noticed, so an expected target of 0 proves that power-on wrote it.
        navigator.target = 5;
        press(press_on);
        EXPECT_EQ(navigator.target, row.target) << row.file;
    }
}

TEST_F(Buttons, OffAndOnAgainReadsTheFileAnew)
{
    navigator.page = 24;
    press(press_on);
    EXPECT_EQ(navigator.powered, 0);
    EXPECT_EQ(navigator.page, 24); // switching off changes nothing else
    std::string renamed = kFile;
    // The new name has the same length and only the first "Home" is replaced, so the rest of the
    // file stays as it was. Seeing "Base" afterwards shows that the tables were reloaded.
    renamed.replace(renamed.find("Home"), 4, "Base");
    write_database(renamed);
    press(press_on);
    EXPECT_EQ(navigator.page, 20);
    EXPECT_EQ(selected_name(), "Base");
}

TEST_F(Buttons, ActWhileTheUnitIsOff)
{
    press(press_on); // off
    // The arrows and GO do not depend on powered: the page goes from 20 to 21 and back, and
    // neither press switches the unit on.
    press(press_right);
    EXPECT_EQ(navigator.page, 21);
    press(press_go);
    EXPECT_EQ(navigator.page, 20);
    EXPECT_EQ(navigator.powered, 0);
}

// --- Left and right ---------------------------------------------------------

struct WalkRow {
    // Printed when the row fails. The page and cursor that follow are written directly into
    // navigator, so rows do not depend on one another.
    const char *what;
    int32_t page;
    int32_t cursor;
    Button button;
    int32_t expected_page;
    int32_t expected_cursor;
};

TEST_F(Buttons, ArrowsWalkThePagesWithoutWrapping)
{
    // On page 26 the cursor tells the entry view (0) from the task screens (1). That is why a left
    // press from 27 with the cursor at 1 must keep it: it returns to the task screen, while 0
    // returns to the entry view.
    const WalkRow rows[] = {
        {"left stays on 17", 17, 0, press_left, 17, 0},
        {"right from 17", 17, 0, press_right, 18, 0},
        {"right resets the position cursor", 18, 2, press_right, 19, 0},
        {"left to 18 resets the cursor", 19, 0, press_left, 18, 0},
        {"left from 18 to 17", 18, 2, press_left, 17, 0},
        {"right from 19 to the status view", 19, 0, press_right, 20, 0},
        {"right from 25 to the entry view", 25, 2, press_right, 26, 0},
        {"right on 26's entry view stays", 26, 0, press_right, 26, 0},
        {"right on 27 does nothing", 27, 1, press_right, 27, 1},
        {"right on 28 does nothing", 28, 1, press_right, 28, 1},
        {"left from 28 keeps the answer", 28, 1, press_left, 27, 1},
        {"left from 27 keeps the answer", 27, 1, press_left, 26, 1},
        {"left from 27 at No", 27, 0, press_left, 26, 0},
        {"left from 26's entry view", 26, 0, press_left, 25, 0},
    };
    for (const WalkRow &row : rows) {
        navigator.page = row.page;
        navigator.cursor = row.cursor;
        press(row.button);
        EXPECT_EQ(navigator.page, row.expected_page) << row.what;
        EXPECT_EQ(navigator.cursor, row.expected_cursor) << row.what;
    }
}

struct EntryRow {
    const char *what;
    // The page the press starts from; the label names the page it leads to.
    int32_t page;
    Button button;
    const char *selected;
    int32_t alphabet_index;
    int32_t distance_index;
};

// Which point each page entry puts on the screen (own position at Home,
// target Home, last target Bravo).
TEST_F(Buttons, EnteringAPageSelectsItsPoint)
{
    // Page 23 sets only alphabet_index, pages 24 and 25 only distance_index. Both are cleared
    // before a row runs, so the 0 in the other column shows that it was left alone.
    const EntryRow rows[] = {
        {"21 offers the last target", 20, press_right, "Bravo", 0, 0},
        {"back on 20 the target again", 21, press_left, "Home", 0, 0},
        {"23: first name in the alphabet", 22, press_right, "Alpha", kAlpha, 0},
        {"23 from the right", 24, press_left, "Alpha", kAlpha, 0},
        {"24: nearest turn point", 23, press_right, "Charlie", 0, kCharlie},
        {"25: nearest landable point", 24, press_right, "Home", 0, kHome},
        {"24 from the right", 25, press_left, "Charlie", 0, kCharlie},
    };
    for (const EntryRow &row : rows) {
        navigator.target = kHome;
        navigator.last_target = kBravo;
        navigator.alphabet_index = 0;
        navigator.distance_index = 0;
        navigator.page = row.page;
        // Starts away from 0 so that the reset on entry can be seen.
        navigator.cursor = 1;
        press(row.button);
        EXPECT_EQ(navigator.cursor, 0) << row.what;
        EXPECT_EQ(selected_name(), row.selected) << row.what;
        EXPECT_EQ(navigator.alphabet_index, row.alphabet_index) << row.what;
        EXPECT_EQ(navigator.distance_index, row.distance_index) << row.what;
    }
}

// Entering page 22 previews the turn point after the one being flown;
// leaving it by an arrow takes the preview back, GO keeps it.
TEST_F(Buttons, TurnPointPreviewRule)
{
    navigator.on_task = 1;
    navigator.task_letter = 0;
    navigator.task_point = 2;
    navigator.page = 21;
    press(press_right);
    EXPECT_EQ(navigator.page, 22);
    EXPECT_EQ(navigator.task_point, 3);
    EXPECT_EQ(navigator.task_point_index, kDelta);
    EXPECT_EQ(selected_name(), "Delta");
    // Leaving to the right takes the preview back from 3 to 2. The next two presses go to page 24
    // and back to 23, where task_point must stay 2; entering 22 again, now from the right,
    // previews 3 once more.
    press(press_right);
    EXPECT_EQ(navigator.task_point, 2);
    press(press_right);
    press(press_left);
    EXPECT_EQ(navigator.page, 23);
    EXPECT_EQ(navigator.task_point, 2);
    press(press_left);
    EXPECT_EQ(navigator.page, 22);
    EXPECT_EQ(navigator.task_point, 3);
    press(press_left);
    EXPECT_EQ(navigator.task_point, 2);
    press(press_right);
    // Saved because GO on this page moves on along the task without storing the old target, unlike
    // GO on page 21 or on a list page.
    const int32_t last_target = navigator.last_target;
    press(press_go);
    EXPECT_EQ(navigator.page, 20);
    EXPECT_EQ(navigator.target, kDelta);
    EXPECT_EQ(navigator.last_target, last_target);
    EXPECT_EQ(navigator.task_point, 3);
    EXPECT_EQ(navigator.on_task, 1);
}

TEST_F(Buttons, PageTwentyTwoWithoutANextTurnPointKeepsTheScreenPoint)
{
    navigator.on_task = 1;
    navigator.task_point = 3; // task A has no turn point 4
    navigator.last_target = kBravo;
    // The first press enters page 21 and selects Bravo, the last target. The second finds no turn
    // point 4, so it stores kNoPoint and leaves the selection as it is.
    press(press_right, 2);
    ASSERT_EQ(navigator.page, 22);
    EXPECT_EQ(navigator.task_point_index, kNoPoint);
    EXPECT_EQ(selected_name(), "Bravo"); // the point of page 21
}

// --- Up and down ------------------------------------------------------------

struct CursorRow {
    const char *what;
    int32_t page;
    int32_t cursor;
    Button button;
    int times;
    int32_t expected;
};

TEST_F(Buttons, CursorsMoveWithinTheirPages)
{
    // Page 20 wraps through three views: three downs from 0 give 1, -1 and 0. Page 18 stops at 0
    // and 2, and the questions on 27 and 28 stop at 0 and 1.
    const CursorRow rows[] = {
        {"20 down from status", 20, 0, press_down, 1, 1},
        {"20 down wraps to comment", 20, 0, press_down, 2, -1},
        {"20 down round to status", 20, 0, press_down, 3, 0},
        {"20 up from status", 20, 0, press_up, 1, -1},
        {"20 up wraps to elevation", 20, 0, press_up, 2, 1},
        {"20 up round to status", 20, 0, press_up, 3, 0},
        {"18 up at latitude", 18, 0, press_up, 1, 0},
        {"18 down stops at altitude", 18, 0, press_down, 4, 2},
        {"18 up from altitude", 18, 2, press_up, 1, 1},
        {"19 ignores down", 19, 0, press_down, 1, 0},
        {"21 ignores up", 21, 0, press_up, 1, 0},
        {"22 ignores down", 22, 0, press_down, 1, 0},
        {"27 down is yes", 27, 0, press_down, 2, 1},
        {"27 up is no", 27, 1, press_up, 2, 0},
        {"28 down is yes", 28, 0, press_down, 2, 1},
        {"28 up is no", 28, 1, press_up, 2, 0},
    };
    for (const CursorRow &row : rows) {
        navigator.page = row.page;
        navigator.cursor = row.cursor;
        press(row.button, row.times);
        EXPECT_EQ(navigator.cursor, row.expected) << row.what;
        EXPECT_EQ(navigator.page, row.page) << row.what;
    }
}

// The list pages stop at their first and last entries, and the point
// selected is always the one under the cursor.
TEST_F(Buttons, ListCursorsStopAtTheEndsOfTheirLists)
{
    press(press_right, 3);
    ASSERT_EQ(navigator.page, 23);
    ASSERT_EQ(waypoints.name_count, 3);
    // Three names make 2 the last row, so the surplus presses have no effect.
    press(press_down, 5);
    EXPECT_EQ(navigator.cursor, 2);
    EXPECT_EQ(selected_name(), "Charlie");
    // The cursor counts rows of the sorted list, while alphabet_index is a record's position in
    // the file: row 2 is Charlie, but record 2 is Home.
    EXPECT_EQ(navigator.alphabet_index, kCharlie);
    press(press_up);
    EXPECT_EQ(selected_name(), "Bravo");
    press(press_up, 5);
    EXPECT_EQ(navigator.cursor, 0);
    EXPECT_EQ(navigator.alphabet_index, kAlpha);

    press(press_right); // 24: Charlie, Alpha, Bravo by distance
    ASSERT_EQ(waypoints.distance_count, 3);
    press(press_down, 5);
    EXPECT_EQ(navigator.cursor, 2);
    EXPECT_EQ(navigator.distance_index, kBravo);
    EXPECT_EQ(selected_name(), "Bravo");
    press(press_up);
    EXPECT_EQ(navigator.distance_index, kAlpha);

    // Entering page 25 builds a different list and puts the cursor back to 0, so a single down
    // reaches its second entry.
    press(press_right); // 25: Home, Delta, Charlie
    press(press_down);
    EXPECT_EQ(navigator.distance_index, kDelta);
    press(press_up, 3);
    EXPECT_EQ(navigator.cursor, 0);
    EXPECT_EQ(navigator.distance_index, kHome);
}

TEST_F(Buttons, EmptyTurnPointListKeepsTheCursorAtZero)
{
    // The only record is landable and a home point but no turn point, so power-on finds a target
    // while the name list stays empty.
    write_database("1,00:00:00N,000:00:00E,1M,LH,Field,\n");
    press(press_on, 2);
    press(press_right, 3);
    ASSERT_EQ(navigator.page, 23);
    // With no entries the last row would work out as -1; the cursor must not follow it below 0.
    press(press_down, 2);
    EXPECT_EQ(navigator.cursor, 0);
    EXPECT_EQ(navigator.alphabet_index, 1); // the empty record after the last point
}

// --- GO ---------------------------------------------------------------------

TEST_F(Buttons, GoOnTheInformationPagesReturnsToTheStatusView)
{
    for (int32_t page : {17, 18, 19, 20}) {
        navigator.page = page;
        // A nonzero start on all four pages, -1 being the comment view of page 20, shows that GO
        // resets the cursor.
        navigator.cursor = page == 20 ? -1 : 2;
        press(press_go);
        EXPECT_EQ(navigator.page, 20) << page;
        EXPECT_EQ(navigator.cursor, 0) << page;
        EXPECT_EQ(navigator.target, kHome) << page;
    }
}

TEST_F(Buttons, GoOnTheLastPointPageSwapsTheTargets)
{
    // GO exchanges the two targets, so the point just left is the one page 21 offers next.
    // Choosing a point outside the task also ends it.
    navigator.page = 21;
    navigator.target = 7;
    navigator.last_target = 4;
    navigator.on_task = 1;
    press(press_go);
    EXPECT_EQ(navigator.target, 4);
    EXPECT_EQ(navigator.last_target, 7);
    EXPECT_EQ(navigator.on_task, 0);
    EXPECT_EQ(navigator.page, 20);
    EXPECT_EQ(selected_name(), "Delta");
}

TEST_F(Buttons, GoOnPageTwentyTwoWithoutATurnPointEndsTheTask)
{
    for (int32_t on_task : {0, 1}) {
        navigator.page = 22;
        navigator.on_task = on_task;
        // Written directly in place of a failed lookup. GO must not take kNoPoint as a target, and
        // both targets stay even when no task was being flown.
        navigator.task_point_index = kNoPoint;
        navigator.target = kBravo;
        navigator.last_target = kAlpha;
        press(press_go);
        EXPECT_EQ(navigator.on_task, 0);
        EXPECT_EQ(navigator.target, kBravo);
        EXPECT_EQ(navigator.last_target, kAlpha);
        EXPECT_EQ(navigator.page, 20);
        EXPECT_EQ(selected_name(), "Bravo");
    }
}

struct PickRow {
    int32_t page;
    int32_t downs;
    int32_t picked;
};

// GO on a list page makes the picked point the target and abandons a task.
TEST_F(Buttons, GoOnAListPageTargetsThePickedPoint)
{
    // The lists run Alpha, Bravo, Charlie on 23, then Charlie, Alpha, Bravo on 24 and Home, Delta,
    // Charlie on 25. One down therefore picks Bravo or Alpha, and two downs on 25 pick Charlie.
    const PickRow rows[] = {{23, 1, kBravo}, {24, 1, kAlpha}, {25, 2, kCharlie}};
    for (const PickRow &row : rows) {
        navigator.target = kHome;
        navigator.on_task = 1;
        // Starts one page to the left so that the right press runs the entry action, which sets
        // the cursor to 0 and selects the first entry. Writing the list page directly would skip
        // that.
        navigator.page = row.page - 1;
        press(press_right);
        press(press_down, row.downs);
        press(press_go);
        EXPECT_EQ(navigator.page, 20) << row.page;
        EXPECT_EQ(navigator.cursor, 0) << row.page;
        EXPECT_EQ(navigator.target, row.picked) << row.page;
        EXPECT_EQ(navigator.last_target, kHome) << row.page;
        EXPECT_EQ(navigator.on_task, 0) << row.page;
    }
}

// An empty list picks no point: GO then changes neither the target nor the
// task, even with all 355 records loaded.
TEST_F(Buttons, GoOnAnEmptyListKeepsTheTarget)
{
    std::string full;
    // Attribute W makes no record a turn point, so page 23 has nothing to list. An empty list
    // points at the record after the last one, here index 355, and GO must not take that for a
    // pick.
    for (int i = 0; i < 355; ++i)
        full += std::to_string(i) + ",00:00:00N,000:00:00E,1M,W,Field" + std::to_string(i) + ",\n";
    write_database(full);
    press(press_on, 2);
    ASSERT_EQ(waypoints.point_count, 355);
    navigator.target = 5;
    navigator.last_target = 6;
    navigator.on_task = 1;
    press(press_right, 3); // 23: no turn points
    press(press_go);
    EXPECT_EQ(navigator.page, 20);
    EXPECT_EQ(navigator.target, 5);
    EXPECT_EQ(navigator.last_target, 6);
    EXPECT_EQ(navigator.on_task, 1);
    // GO selects the unchanged target again, so the status view shows record 5 and not the empty
    // record.
    EXPECT_EQ(selected_name(), "Field5");
}

// --- Task selection and start ----------------------------------------------

class TaskFlow : public Buttons {
protected:
    void SetUp() override
    {
        Buttons::SetUp();
        // Power-on left the cursor at 0, so page 26 is in its entry view and GO opens the first
        // task screen, which sets the cursor to 1.
        navigator.page = 26;
        press(press_go); // head screen of task A
    }
};

TEST_F(TaskFlow, GoOnTheEntryViewOpensTaskA)
{
    EXPECT_EQ(navigator.page, 26);
    EXPECT_EQ(navigator.cursor, 1);
    EXPECT_EQ(navigator.task_letter, 0);
    EXPECT_EQ(navigator.task_point, 0);
    EXPECT_STREQ(distance_text, "  0.0");
}

TEST_F(TaskFlow, LetterRunsFromAToJOnTheHeadScreenOnly)
{
    // The letter stops at both ends: up at 0 stays, twelve downs stop at 9, and eight ups from
    // there give 1.
    press(press_up);
    EXPECT_EQ(navigator.task_letter, 0);
    press(press_down, 12);
    EXPECT_EQ(navigator.task_letter, 9);
    press(press_up, 8);
    EXPECT_EQ(navigator.task_letter, 1);
    // Away from the head screen, up and down leave the letter alone, so a task cannot change while
    // its turn points are browsed.
    press(press_right); // turn point screen
    press(press_up);
    press(press_down);
    EXPECT_EQ(navigator.task_letter, 1);
}

TEST_F(TaskFlow, ArrowsBrowseTheTurnPointScreens)
{
    press(press_right, 2); // turn point 1 of task A: Charlie, leg 5.6
    EXPECT_EQ(navigator.task_point, 2);
    EXPECT_EQ(navigator.task_point_index, kCharlie);
    EXPECT_STREQ(distance_text, "  5.6");
    // On the task screens the arrows move task_point instead of the page. It stops at 10 and at 0,
    // and even surplus left presses do not leave page 26.
    press(press_right, 12);
    EXPECT_EQ(navigator.task_point, 10);
    EXPECT_EQ(navigator.page, 26);
    press(press_left, 12);
    EXPECT_EQ(navigator.task_point, 0);
    EXPECT_EQ(navigator.page, 26);
}

TEST_F(TaskFlow, DeclareAndStartFliesTheTaskFromItsStartPoint)
{
    press(press_go);
    EXPECT_EQ(navigator.page, 27);
    EXPECT_EQ(navigator.cursor, 0);
    // Both questions open at No, so each needs its own down before GO; pressing GO repeatedly
    // cannot start a task.
    press(press_down);
    press(press_go);
    EXPECT_EQ(navigator.page, 28);
    EXPECT_EQ(navigator.cursor, 0);
    press(press_down);
    press(press_go);
    EXPECT_EQ(navigator.page, 20);
    EXPECT_EQ(navigator.cursor, 0);
    EXPECT_EQ(navigator.on_task, 1);
    EXPECT_EQ(navigator.task_point, 0);
    // Starting the task stores the old target, Home, as the last one before aiming at the start
    // point, Alpha.
    EXPECT_EQ(navigator.last_target, kHome);
    EXPECT_EQ(navigator.target, kAlpha);
    EXPECT_EQ(selected_name(), "Alpha");
}

TEST_F(TaskFlow, AnsweringNoReturnsWithoutChangingTheTargets)
{
    for (int32_t question : {27, 28}) {
        navigator.page = question;
        navigator.cursor = 0;
        navigator.on_task = 0;
        // Cleared so that finding "Home" afterwards proves that GO selected the target again.
        selected_point = SelectedPoint{};
        press(press_go);
        EXPECT_EQ(navigator.page, 20) << question;
        EXPECT_EQ(navigator.target, kHome) << question;
        EXPECT_EQ(navigator.on_task, 0) << question;
        EXPECT_EQ(selected_name(), "Home") << question;
    }
}

// Task B has no turn point 0. Starting it must not aim at the turn point
// found by the earlier lookups (task A's), nor at no point: the target stays
// and no task is flown.
TEST_F(TaskFlow, TaskWithoutStartPointIsNotStarted)
{
    // Leaves Charlie in task_point_index, the stale value that starting task B must not use. The
    // way back to the head screen is needed because the letter changes only there.
    press(press_right, 2); // task A, turn point 1: Charlie
    ASSERT_EQ(navigator.task_point_index, kCharlie);
    press(press_left, 2);
    press(press_down); // task B
    press(press_go);
    press(press_down);
    press(press_go);
    press(press_down);
    // Differs from the current target, Home, so an unwanted update of last_target by the final GO
    // would be seen.
    navigator.last_target = kBravo;
    press(press_go);
    EXPECT_EQ(navigator.page, 20);
    EXPECT_EQ(navigator.on_task, 0);
    EXPECT_EQ(navigator.target, kHome);
    EXPECT_EQ(navigator.last_target, kBravo);
    EXPECT_EQ(navigator.task_point_index, kNoPoint);
    EXPECT_EQ(selected_name(), "Home");
}

} // namespace
