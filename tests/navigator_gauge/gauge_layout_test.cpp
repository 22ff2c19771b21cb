// The gauge's static records: header, element tree, mouse list, module
// variables, and what its standard routines ask of the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buttons.h"
#include "frame_update.h"
#include "gauge_elements.h"
#include "gauge_fixture.h"
#include "gauge_skeleton.h"
#include "navigator_state.h"
#include "page_texts.h"

namespace {

// Routines and records are compared by address, so a routine swapped for another of the same
// signature fails here. The gauge table must hold this one header followed by a null.
TEST(NavigatorGaugeHeader, IsAVersion610GaugeOverTheBackground)
{
    EXPECT_EQ(gauge_header.version, 610);
    EXPECT_STREQ(gauge_header.name, "Quellmark ROUTICA");
    ASSERT_NE(gauge_header.element_list, nullptr);
    EXPECT_EQ(*gauge_header.element_list, &background.header);
    EXPECT_EQ(gauge_header.query, gauge_query);
    EXPECT_EQ(gauge_header.install, gauge_install);
    EXPECT_EQ(gauge_header.initialize, gauge_initialize);
    EXPECT_EQ(gauge_header.update, gauge_update);
    EXPECT_EQ(gauge_header.generate, gauge_generate);
    EXPECT_EQ(gauge_header.draw, gauge_draw);
    EXPECT_EQ(gauge_header.kill, gauge_kill);
    EXPECT_EQ(gauge_header.default_size.x, 66);
    EXPECT_EQ(gauge_header.default_size.y, 0);
    EXPECT_EQ(gauge_header.mouse_list, nullptr);
    EXPECT_EQ(gauge_header.gauge_callback, nullptr);
    ASSERT_NE(Linkage.gauges, nullptr);
    EXPECT_EQ(Linkage.gauges[0], &gauge_header);
    EXPECT_EQ(Linkage.gauges[1], nullptr);
}

// One expected element, string or icon. The size is compared for strings only, so icon rows leave
// it empty, and chars_or_pictures is checked against char_count or picture_count depending on the
// kind.
struct ElementRow {
    const char *name;
    const ELEMENT_HEADER *element;
    int32_t kind;
    int32_t bitmap_id;
    PIXPOINT position;
    // Strings: box size and character count; icons: picture count.
    PIXPOINT size;
    int32_t chars_or_pictures;
    PANEL_VALUE_CALLBACK callback;
};

// Row order matters: the tree test compares row i with child i. The script tests rely on the same
// order, because the host's printout numbers the background 0 and row i as i + 1, so
// distance_point, row 9, is printed as element 10. The two distance cells with a null callback are
// filled by distance_field_cb, which sits on the whole-part cell between them.
const std::vector<ElementRow> kElementTree = {
    {"title_line", &title_line_element.header, 2, -1, {39, 83}, {240, 34}, 12, frame_update},
    {"second_line", &second_line_element.header, 2, -1, {39, 118}, {240, 34}, 12, second_line_cb},
    {"arrow_strip", &arrow_strip.header, 4, 0x2000, {80, 153}, {}, 10, course_arrow_cb},
    {"bearing_label", &bearing_label.header, 4, 0x3000, {45, 180}, {}, 3, bearing_label_cb},
    {"distance_label", &distance_label.header, 4, 0x4000, {42, 206}, {}, 2, distance_label_cb},
    {"track_label", &track_label.header, 4, 0x5000, {243, 183}, {}, 2, track_label_cb},
    {"satellite_mark", &satellite_mark.header, 4, 0x6000, {196, 209}, {}, 2, satellite_cb},
    {"bearing_field", &bearing_field.header, 2, -1, {85, 174}, {60, 34}, 3, bearing_field_cb},
    {"track_field", &track_field.header, 2, -1, {180, 174}, {60, 34}, 3, track_field_cb},
    {"distance_point", &distance_point.header, 2, -1, {139, 203}, {20, 34}, 1, nullptr},
    {"distance_whole", &distance_whole.header, 2, -1, {85, 203}, {60, 34}, 3, distance_field_cb},
    {"distance_tenths", &distance_tenths.header, 2, -1, {151, 203}, {20, 34}, 1, nullptr},
};

TEST(NavigatorElementTree, BackgroundHoldsTheTwelveElementsInUpdateOrder)
{
    EXPECT_EQ(background.header.kind, ELEMENT_KIND_STATIC_IMAGE);
    EXPECT_EQ(background.header.bitmap_id, 0x1000);
    EXPECT_EQ(background.header.position.x, 0);
    EXPECT_EQ(background.header.position.y, 0);
    EXPECT_EQ(background.header.draw_flags, 1u);
    ASSERT_NE(background.header.children, nullptr);
    size_t i = 0;
    // The child list ends with a null pointer, and the counter lives outside the loop so that its
    // final value can be checked as the number of children.
    for (; background.header.children[i] != nullptr; ++i) {
        // Must be an ASSERT: a thirteenth child would otherwise read past the end of kElementTree.
        // Too few children are caught by the count after the loop.
        ASSERT_LT(i, kElementTree.size());
        EXPECT_EQ(background.header.children[i], kElementTree[i].element) << "child " << i;
    }
    EXPECT_EQ(i, kElementTree.size());
}

TEST(NavigatorElementTree, EveryElementHasItsPlaceStyleAndCallback)
{
    for (const ElementRow &row : kElementTree) {
        SCOPED_TRACE(row.name);
        // Checks shared by both kinds come first. Every listed element must have no children,
        // which keeps the tree at one level below the background.
        const ELEMENT_HEADER &h = *row.element;
        EXPECT_EQ(h.kind, row.kind);
        EXPECT_EQ(h.bitmap_id, row.bitmap_id);
        EXPECT_EQ(h.position.x, row.position.x);
        EXPECT_EQ(h.position.y, row.position.y);
        EXPECT_EQ(h.second_point.x, 0);
        EXPECT_EQ(h.second_point.y, 0);
        EXPECT_EQ(h.children, nullptr);
        EXPECT_EQ(h.failure, nullptr);
        EXPECT_EQ(h.instrumentation_flags, 0u);
        if (row.kind == ELEMENT_KIND_STRING) {
            // The row stores the address of the element's header member, so this cast reaches the
            // full record only while header is its first member and the row's kind matches the
            // real type. A wrong kind in the table would read the wrong fields.
            const auto &s = reinterpret_cast<const ELEMENT_STRING &>(h);
            EXPECT_EQ(h.draw_flags, 2u);
            EXPECT_EQ(s.size.x, row.size.x);
            EXPECT_EQ(s.size.y, row.size.y);
            EXPECT_EQ(s.char_count, row.chars_or_pictures);
            // The first source slot has variable id 1 even on the two cells whose callback is
            // null; the remaining two slots must be empty.
            EXPECT_EQ(s.sources[0].var.id, 1);
            EXPECT_EQ(s.sources[0].callback, row.callback);
            for (int slot = 1; slot < 3; ++slot) {
                EXPECT_EQ(s.sources[slot].var.id, 0);
                EXPECT_EQ(s.sources[slot].callback, nullptr);
            }
            EXPECT_EQ(s.text_color, PANEL_RGB(16, 16, 16));
            EXPECT_EQ(s.background_color, PANEL_RGB(165, 165, 165));
            EXPECT_EQ(s.highlight_color, PANEL_RGB(16, 16, 16));
            EXPECT_STREQ(s.font_face, "Terminal");
            EXPECT_EQ(s.font_weight, 700);
            EXPECT_EQ(s.font_charset, 1);
            EXPECT_EQ(s.text_flags, 0x25u);
        } else {
            const auto &icon = reinterpret_cast<const ELEMENT_ICON &>(h);
            EXPECT_EQ(h.draw_flags, 3u);
            EXPECT_EQ(icon.source.var.id, 0);
            EXPECT_EQ(icon.source.callback, row.callback);
            EXPECT_EQ(icon.picture_count, row.chars_or_pictures);
            EXPECT_EQ(icon.bitmap_id_step, 3);
            EXPECT_EQ(icon.switch_mode, ICON_SWITCH_VALUE_IS_PICTURE);
            EXPECT_EQ(icon.scale, 0.0);
            EXPECT_EQ(icon.offset, 0.0);
        }
    }
}

struct MouseRow {
    int32_t type;
    PIXBOX box;
    int32_t cursor;
    uint32_t flags;
    PANEL_MOUSE_CALLBACK callback;
};

// The list is one parent, six child boxes and two end markers. NavScript clicks at the centres of
// these boxes, for example ON at 93 + 15 = 108 and 16 + 15 = 31, so a box that moves needs its
// click point moved too. Up and down alone carry the extra flag bit 0x00200000.
TEST(NavigatorMouseList, SixButtonsUpAndDownRepeatWhileHeld)
{
    const MouseRow rows[kNavigatorMouseRects] = {
        {MOUSE_RECT_PARENT, {0, 0, 0, 0}, -1, 0, nullptr},
        {MOUSE_RECT_CHILD, {93, 16, 30, 30}, 5, 0x20000000, press_on},
        {MOUSE_RECT_CHILD, {190, 16, 30, 30}, 5, 0x20000000, press_go},
        {MOUSE_RECT_CHILD, {23, 269, 30, 30}, 5, 0x20000000, press_left},
        {MOUSE_RECT_CHILD, {104, 269, 30, 30}, 5, 0x20200000, press_up},
        {MOUSE_RECT_CHILD, {179, 269, 30, 30}, 5, 0x20200000, press_down},
        {MOUSE_RECT_CHILD, {259, 269, 30, 30}, 5, 0x20000000, press_right},
        {MOUSE_RECT_END_OF_PARENT, {0, 0, 0, 0}, -1, 0, nullptr},
        {MOUSE_RECT_END_OF_LIST, {0, 0, 0, 0}, -1, 0, nullptr},
    };
    for (int i = 0; i < kNavigatorMouseRects; ++i) {
        SCOPED_TRACE(i);
        const MOUSERECT &r = navigator_mouse_list[i];
        EXPECT_EQ(r.type, rows[i].type);
        EXPECT_EQ(r.box.x, rows[i].box.x);
        EXPECT_EQ(r.box.y, rows[i].box.y);
        EXPECT_EQ(r.box.width, rows[i].box.width);
        EXPECT_EQ(r.box.height, rows[i].box.height);
        EXPECT_EQ(r.cursor, rows[i].cursor);
        EXPECT_EQ(r.help_id, 0);
        EXPECT_EQ(r.mouse_flags, rows[i].flags);
        EXPECT_EQ(r.callback, rows[i].callback);
    }
}

TEST(NavigatorButtons, ReturnTheMouseFlagsTheyWereGiven)
{
    WorkingFolder folder; // ON reads "ROUTICA.dat" from the current folder
    PIXPOINT point = {0, 0};
    // ON toggles the power, so the second press_on at the end undoes the first and leaves the
    // shared navigator state switched as it was found.
    for (PANEL_MOUSE_CALLBACK button : {press_on, press_go, press_left, press_up, press_down, press_right, press_on})
        EXPECT_EQ(button(&point, 0x20200000u), 0x20200000);
}

using NavigatorRoutines = GaugeTest;

// Install, initialize, generate and kill as the host sees them.
TEST_F(NavigatorRoutines, AskTheHostForTheElementsMouseListAndVariablesInOrder)
{
    // Both stopwatch fields get the opposite of what generate must leave. SetUp has already
    // generated once, so without this the checks at the end could pass even if the second generate
    // did nothing.
    navigator.stopwatch_armed = 0;
    navigator.stopwatch_running = 1;
    gauge_header.kill();
    gauge_header.query();
    gauge_header.install(nullptr);
    gauge_header.initialize();
    // A value other than the 0 used in SetUp shows that the argument itself reaches the host call.
    gauge_header.generate(7);
    // The whole sequence is compared, so an extra, missing or reordered call fails. Kill lets go
    // of the mouse list before the elements, while install brings in the elements before the mouse
    // list. The eight variables are looked up before the elements are initialized.
    const std::vector<std::string> expected = {
        "mouse_list_unregister", "element_list_kill",   "element_list_query",
        "element_list_install",  "mouse_list_install 315x315", "mouse_list_register",
        "initialize_var 61",     "initialize_var 73",   "initialize_var 65",
        "initialize_var 71",     "initialize_var 72",   "initialize_var 343",
        "initialize_var 344",    "initialize_var 335",  "element_list_initialize",
        "element_list_generate 7",
    };
    EXPECT_EQ(panel_.calls, expected);
    // Generate stops the stopwatch and arms it again.
    EXPECT_EQ(navigator.stopwatch_running, 0);
    EXPECT_EQ(navigator.stopwatch_armed, 1);
}

// The page and power live in the module's own state, while the text buffers come and go with
// install and kill. The test presses a button between the two to show that the state still moves.
TEST_F(NavigatorRoutines, StateSurvivesKillAndInstall)
{
    press(press_on);
    press(press_right);
    // Two whole seconds on the panel clock are what the navigator waits for before it recomputes.
    frame_after_ms(2000);
    ASSERT_EQ(shown(title_line_element), "Last Point");
    gauge_header.kill();
    EXPECT_EQ(title_line_element.text, nullptr);
    frame(); // a frame without buffers writes nowhere
    press(press_right);
    gauge_header.install(nullptr);
    gauge_header.initialize();
    gauge_header.generate(0);
    frame();
    // Power-on starts at page 20; the press before the kill leads to 21 and the one made while
    // killed leads to 22.
    EXPECT_EQ(navigator.page, 22);
    EXPECT_EQ(navigator.powered, 1);
    EXPECT_EQ(shown(title_line_element), "Task TP:  --");
}

} // namespace
