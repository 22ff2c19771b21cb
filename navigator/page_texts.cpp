// page_texts.cpp - what the screen shows on each page, and the element
// callbacks that hand it to the host.
//
// Reads: `navigator` (powered, page, cursor, on_task, task fields),
// `selected_point`, `nav` and the screen texts of the position, wind and
// solution. Writes: `title_line`, `second_line`, the host buffers of the
// string elements, and blanks the figure texts that a page does not show.
//
// Every text is cut to its element's character count, keeping its first
// characters: a title with a two-digit turn point number, a five-character
// wind speed or a four-digit ground speed would not fit otherwise.
#include "page_texts.h"

#include <cstring>

#include "buttons.h"
#include "frame_update.h"
#include "gauge_elements.h"
#include "nav_solution.h"
#include "navigator_pages.h"
#include "navigator_state.h"
#include "text_field.h"
#include "waypoint_table.h"

namespace {

// Room for any title before it is cut to the line: the longest is a fixed
// part of 11 characters and a 32-bit number.
constexpr size_t kComposeChars = 64;

constexpr double kIconOff = 0.0;
constexpr double kIconOn = 1.0;
constexpr double kBearingLabelSpeed = 2.0;

// The distance text in its shown form, "%5.1f": three characters of whole
// part, the point, one tenths digit.
constexpr size_t kDistanceTextChars = 5;

char current_task_letter()
{
    return kTaskLetters[navigator.task_letter];
}

void set_title(const char *text)
{
    copy_text(title_line, text);
}

void set_second_line(const char *text)
{
    copy_text(second_line, text);
}

void blank(char *text)
{
    text[0] = '\0';
}

void arrow_off()
{
    nav.course_arrow = 0;
}

// Pages that show no figures at all.
void blank_all_figures()
{
    blank(bearing_text);
    blank(distance_text);
    blank(track_text);
    arrow_off();
}

// Pages that show a point's bearing and distance but no track.
void blank_track()
{
    blank(track_text);
    arrow_off();
}

// The task pages keep the leg distance of the task lookup in distance_text.
void blank_bearing_and_track()
{
    blank(bearing_text);
    blank(track_text);
    arrow_off();
}

// Page 20, status view: arrival and close-to come before the task title.
void write_navigation_status_title()
{
    if (nav.distance_km < close_to_km) {
        set_title(nav.distance_km < arrival_km ? "Arrival!" : "Close To");
    } else if (navigator.on_task == 1) {
        char title[kComposeChars];
        format_text(title, sizeof title, "On Task TP:%1d", navigator.task_point);
        set_title(title);
    } else {
        set_title("Navigate to");
    }
}

void write_navigation_page()
{
    if (navigator.cursor == kViewComment) {
        set_title(selected_point.comment);
    } else if (navigator.cursor == kViewElevation) {
        char title[kComposeChars];
        format_text(title, sizeof title, "Elev  %s", selected_point.elevation);
        set_title(title);
    } else {
        write_navigation_status_title();
    }
}

bool flying_to_found_turn_point()
{
    return navigator.on_task == 1 && is_loaded_point(navigator.task_point_index);
}

void write_task_point_page()
{
    if (flying_to_found_turn_point()) {
        char title[kComposeChars];
        format_text(title, sizeof title, "Task TP:  %c%1d", current_task_letter(), navigator.task_point);
        set_title(title);
    } else {
        set_title("Task TP:  --");
        blank_all_figures();
    }
}

void write_task_select_page()
{
    char text[kComposeChars];
    if (navigator.cursor == 0) {
        set_title("   Task     ");
        set_second_line(" Selection  ");
        blank_all_figures();
        return;
    }
    if (navigator.task_point < 1) {
        set_title("Select Task ");
        format_text(text, sizeof text, "     %c", current_task_letter());
        set_second_line(text);
    } else {
        // The second line keeps the turn point's name from the task lookup.
        format_text(text, sizeof text, "Turnpoint %c%1d", current_task_letter(), navigator.task_point - 1);
        set_title(text);
    }
    blank_bearing_and_track();
}

void write_task_question_page(const char *no, const char *yes)
{
    char title[kComposeChars];
    format_text(title, sizeof title, "   Task %c", current_task_letter());
    set_title(title);
    set_second_line(navigator.cursor == kAnswerNo ? no : yes);
    blank_bearing_and_track();
}

void write_position_page()
{
    switch (navigator.cursor) {
    case 1:
        set_title("Longitude");
        set_second_line(longitude_text);
        break;
    case 2:
        set_title("Altitude");
        set_second_line(altitude_text);
        break;
    default:
        set_title("Latitude");
        set_second_line(latitude_text);
        break;
    }
    blank_all_figures();
}

double powered_icon()
{
    return navigator.powered != 0 ? kIconOn : kIconOff;
}

void show_figure(ELEMENT_STRING &element, const char *text)
{
    show_text(element, navigator.powered != 0 ? text : "");
}

} // namespace

void write_page_texts()
{
    switch (navigator.page) {
    case kPageUnitInfo:
        set_title("ROUTICA Task");
        set_second_line("oct 10, 2000");
        blank_all_figures();
        break;
    case kPagePosition:
        write_position_page();
        break;
    case kPageWind: {
        char title[kComposeChars];
        format_text(title, sizeof title, "Wind%s%s", wind_direction_text, wind_speed_text);
        set_title(title);
        break;
    }
    case kPageNavigation:
        write_navigation_page();
        break;
    case kPageLastPoint:
        set_title("Last Point");
        blank_track();
        break;
    case kPageTaskPoint:
        write_task_point_page();
        break;
    case kPageAlphabet:
        set_title("TP: Alphabet");
        blank_track();
        break;
    case kPageTurnDistance:
        set_title("TP: Distance");
        blank_track();
        break;
    case kPageLandDistance:
        set_title("Landpoints");
        blank_track();
        break;
    case kPageTaskSelect:
        write_task_select_page();
        break;
    case kPageDeclare:
        write_task_question_page("Declare? No ", "Declare? Yes");
        break;
    case kPageStartTask:
        write_task_question_page("Start? No", "Start? Yes");
        break;
    default:
        set_title("");
        break;
    }
}

double second_line_cb(void *source)
{
    const int32_t page = navigator.page;
    if (navigator.powered == 0) {
        set_second_line("");
    } else if (page == kPageTaskPoint) {
        if (navigator.on_task == 0)
            set_second_line("No Selection");
        else if (!is_loaded_point(navigator.task_point_index))
            set_second_line("Task Ended");
        else
            set_second_line(selected_point.name);
    } else if (page >= kPageWind && page <= kPageLandDistance) {
        set_second_line(selected_point.name);
    }
    // Pages 17, 18 and 26 to 28 keep what frame_update or the task lookup
    // wrote.
    show_text(second_line_element, second_line);
    return slot_value(source);
}

double course_arrow_cb(void *)
{
    return navigator.powered != 0 ? static_cast<double>(nav.course_arrow) : kIconOff;
}

// On page 20's comment view the bearing label shows V and the bearing text
// holds the ground speed (km/h in every unit system); the bearing field's
// callback, which runs after this one, shows it.
double bearing_label_cb(void *)
{
    if (navigator.powered == 0)
        return kIconOff;
    if (navigator.page == kPageNavigation && navigator.cursor == kViewComment) {
        format_text(bearing_text, sizeof bearing_text, "%03.0f", nav.ground_speed_kmh);
        return kBearingLabelSpeed;
    }
    return kIconOn;
}

double distance_label_cb(void *)
{
    return powered_icon();
}

double track_label_cb(void *)
{
    return powered_icon();
}

double satellite_cb(void *)
{
    return powered_icon();
}

double bearing_field_cb(void *source)
{
    show_figure(bearing_field, bearing_text);
    return slot_value(source);
}

double track_field_cb(void *source)
{
    show_figure(track_field, track_text);
    return slot_value(source);
}

// The distance is drawn in three cells so that the point has its own
// narrow cell: "%5.1f" text " 12.3" shows " 12", "." and "3". Any other
// length (blanked, or a leg of 1000 km and more) leaves all three empty
// rather than showing a cut number.
double distance_field_cb(void *source)
{
    if (navigator.powered != 0 && strnlen(distance_text, sizeof distance_text) == kDistanceTextChars) {
        const char tenths[2] = {distance_text[kDistanceTextChars - 1], '\0'};
        show_text(distance_whole, distance_text); // cut to its 3 characters
        show_text(distance_point, ".");
        show_text(distance_tenths, tenths);
    } else {
        show_text(distance_whole, "");
        show_text(distance_point, "");
        show_text(distance_tenths, "");
    }
    return slot_value(source);
}
