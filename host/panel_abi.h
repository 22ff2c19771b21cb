/*
 * panel_abi.h - the boundary between the panel host and its gauge modules.
 *
 * A gauge module is a shared library. The host opens it and finds exactly
 * two records by name:
 *
 *   Linkage      (PANEL_LINKAGE)      module id, init/deinit, its gauges
 *   ImportTable  (PANEL_IMPORT_TABLE) where the host plugs in its PANELS table
 *
 * Besides those two a module exports only its bitmap resources, one
 * PANEL_BITMAP_RESOURCE record per picture, named "bitmap_0x" followed by the
 * id in upper-case hex with four or more digits ("bitmap_0x1000",
 * "bitmap_0x200F"). The host finds a picture by id through the resource
 * handle it passes to the gauge's install routine.
 *
 * Everything that crosses the boundary is plain C: fixed-width integers,
 * doubles, pointers to records and function pointers. No C++ type and no
 * allocation crosses it.
 *
 * Versions. Linkage.module_id is PANEL_MODULE_ID (0x13); each gauge header
 * starts with its version (610 or 700); the PANELS table starts with
 * PANELS_VERSION. The host checks the first two once, at load, and refuses
 * the module with a message naming the field; a module may check the third.
 *
 * Threads. The host calls every routine and callback on its one panel
 * thread, one at a time. No module may call a PANELS operation from any
 * other thread.
 *
 * Ownership, in one sentence: every record named here that a module defines
 * is static data of that module, alive from load to unload; the host writes
 * only the fields marked "host writes" and keeps its own run-time state
 * (loaded pictures, text buffers, needle positions) behind the host-owned
 * pointers, from element_list_install until element_list_kill.
 */
#ifndef PANEL_ABI_H
#define PANEL_ABI_H

#include <stdint.h>

#ifdef __cplusplus
#define PANEL_EXTERN_C extern "C"
#else
#define PANEL_EXTERN_C extern
#endif

/* Marks the few symbols a module exports; modules build with hidden
 * visibility so that nothing else leaves the library. */
#define PANEL_EXPORT PANEL_EXTERN_C __attribute__((visibility("default")))

#define PANEL_MODULE_ID 0x13          /* Linkage.module_id of every module  */
#define PANEL_IMPORT_PANELS_ID 0x0F   /* ImportTable entry for PANELS        */
#define PANELS_VERSION 1              /* PANELS.version of this header      */
#define GAUGE_VERSION_610 610         /* header without mouse list field    */
#define GAUGE_VERSION_700 700         /* header with mouse list and callback */

#define PANEL_LINKAGE_SYMBOL "Linkage"
#define PANEL_IMPORT_TABLE_SYMBOL "ImportTable"
#define PANEL_BITMAP_SYMBOL_PREFIX "bitmap_0x"

/* ------------------------------------------------------------------ */
/* Geometry                                                            */
/* ------------------------------------------------------------------ */

/* A point in pixels of a bitmap, origin top left, y downward. */
typedef struct PIXPOINT {
    int32_t x;
    int32_t y;
} PIXPOINT;

/* A box in pixels: top left corner and size. */
typedef struct PIXBOX {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} PIXBOX;

/* ------------------------------------------------------------------ */
/* Simulation variables                                                */
/* ------------------------------------------------------------------ */

/*
 * A module's view of one host variable. The module defines the record and
 * sets `id` (0 names no variable). The host writes `host_binding` in
 * initialize_var and `value` in lookup_var, and, for a record inside an
 * element slot, before every call of that slot's value callback.
 * Every value is a 64-bit float.
 */
typedef struct MODULE_VAR {
    int32_t id;            /* module sets: host variable id, 0 for none    */
    int32_t host_binding;  /* host writes: its own handle for the variable */
    double value;          /* host writes: the value at the last read      */
} MODULE_VAR;

/* ------------------------------------------------------------------ */
/* Elements                                                            */
/* ------------------------------------------------------------------ */

/* Element kind codes. */
enum {
    ELEMENT_KIND_STATIC_IMAGE = 0,
    ELEMENT_KIND_NEEDLE = 1,
    ELEMENT_KIND_STRING = 2,
    ELEMENT_KIND_SLIDER = 3,
    ELEMENT_KIND_ICON = 4,
    ELEMENT_KIND_SPRITE = 6
};

#define ELEMENT_NO_BITMAP (-1)

struct ELEMENT_HEADER;
struct PANEL_ELEMENT_STATE; /* host's run-time state of one element */

/*
 * A value callback. The host calls it once per slot in every update, on the
 * panel thread, after refreshing the slot's MODULE_VAR. What `source` points
 * at depends on the gauge header's version:
 *   610: the slot's own MODULE_VAR (MODULE_VAR *);
 *   700: the element record itself (struct ELEMENT_HEADER *, the first field
 *        of every element record).
 * The returned double is the slot's value for this update.
 */
typedef double (*PANEL_VALUE_CALLBACK)(void *source);

/*
 * One value slot of an element: where a value comes from and how it is
 * scaled. The host reads variable `var.id` into `var.value` (0 when id is 0),
 * then calls `callback` if there is one; the slot's value is the callback's
 * result, or else `var.value`. `scale` multiplies slider and sprite values
 * (1.0 in every record of this system) and is not used by other kinds.
 */
typedef struct ELEMENT_SOURCE {
    MODULE_VAR var;
    PANEL_VALUE_CALLBACK callback; /* NULL: the variable's value itself */
    double scale;
} ELEMENT_SOURCE;

/*
 * The first field of every element record. The module fills everything but
 * the two host fields; `children` is a NULL-terminated list of the records
 * drawn over this one, in update and drawing order (NULL for none).
 */
typedef struct ELEMENT_HEADER {
    int32_t kind;                     /* ELEMENT_KIND_*                           */
    int32_t bitmap_id;                /* resource id, ELEMENT_NO_BITMAP for none  */
    PIXPOINT position;                /* top left on the background bitmap        */
    PIXPOINT second_point;            /* needle: pivot in its bitmap; sprite:
                                         texture centre; other kinds 0, 0        */
    uint32_t draw_flags;              /* 1 static image, 2 string, 3 the others   */
    struct ELEMENT_HEADER *const *children;
    const void *failure;              /* always NULL in this system               */
    uint32_t instrumentation_flags;   /* always 0 in this system                  */
    /* host writes, in element_list_install, and clears in element_list_kill: */
    PIXPOINT picture_size;            /* size of the picture as loaded (0, 0 if none) */
    struct PANEL_ELEMENT_STATE *host_state;
} ELEMENT_HEADER;

/* Kind 0: a picture drawn as it is. */
typedef struct ELEMENT_STATIC_IMAGE {
    ELEMENT_HEADER header;
} ELEMENT_STATIC_IMAGE;

/* One point of a needle's scale: for `value`, the needle points at `point`
 * of the background; `degrees` is left 0 by the modules of this system. */
typedef struct NEEDLE_SCALE_POINT {
    PIXPOINT point;
    double value;
    double degrees;
} NEEDLE_SCALE_POINT;

/*
 * Kind 1: a needle turned about header.second_point of its bitmap, placed
 * with that pivot on header.position of the background. Its direction for a
 * value is interpolated between the two scale points around the value; the
 * host turns the shown needle towards it by at most max_degrees_per_update
 * in each update and keeps the shown direction between updates.
 */
typedef struct ELEMENT_NEEDLE {
    ELEMENT_HEADER header;
    ELEMENT_SOURCE source;
    const NEEDLE_SCALE_POINT *scale_points;
    int32_t scale_point_count;
    double max_degrees_per_update;
    PIXPOINT aux_point;               /* carried for the module; unused here  */
} ELEMENT_NEEDLE;

/*
 * Kind 2: a line of text. The host allocates `text` with char_count + 1
 * bytes in element_list_install, NUL-filled, and frees it in
 * element_list_kill; between the two the module's callbacks may write up to
 * char_count characters and a terminator into it. The host draws whatever
 * it holds.
 */
typedef struct ELEMENT_STRING {
    ELEMENT_HEADER header;
    ELEMENT_SOURCE sources[3];
    PIXPOINT size;                    /* width x height of the text box      */
    int32_t char_count;
    uint32_t text_color;              /* 0x00BBGGRR                           */
    uint32_t background_color;        /* 0x00BBGGRR                           */
    uint32_t highlight_color;         /* 0x00BBGGRR                           */
    const char *font_face;
    int32_t font_weight;
    int32_t font_charset;
    uint32_t text_flags;              /* 0x25: centred both ways, one line    */
    char *text;                       /* host writes: the buffer, see above   */
} ELEMENT_STRING;

#define PANEL_RGB(r, g, b) ((uint32_t)(r) | ((uint32_t)(g) << 8) | ((uint32_t)(b) << 16))

/* Kind 3: a picture moved by an x and a y offset in pixels from
 * header.position. */
typedef struct ELEMENT_SLIDER {
    ELEMENT_HEADER header;
    ELEMENT_SOURCE source_x;
    ELEMENT_SOURCE source_y;
} ELEMENT_SLIDER;

/* Icon switching modes: how the value chooses the picture. */
enum {
    ICON_SWITCH_VALUE_IS_PICTURE = 0, /* picture = value truncated            */
    ICON_SWITCH_NONZERO_IS_PICTURE_1 = 3 /* 0 shows picture 0, any other value
                                            picture 1 (limited to the count)   */
};

/* Kind 4: one of picture_count pictures; picture n has the id
 * header.bitmap_id + bitmap_id_step * n. */
typedef struct ELEMENT_ICON {
    ELEMENT_HEADER header;
    ELEMENT_SOURCE source;
    int32_t picture_count;
    int32_t bitmap_id_step;           /* 3 in 610 modules, 1 in tavo6         */
    int32_t switch_mode;              /* ICON_SWITCH_*                        */
    double scale;                     /* 0: not used                          */
    double offset;                    /* 0: not used                          */
} ELEMENT_ICON;

/* Kind 6: a picture shifted by x and y pixels and turned by a rotation in
 * degrees, counter-clockwise for positive values. Unturned, its top left
 * corner sits on header.position plus the shift; it turns about its texture
 * centre, header.second_point in the picture's own pixels. */
typedef struct ELEMENT_SPRITE {
    ELEMENT_HEADER header;
    ELEMENT_SOURCE source_x;
    ELEMENT_SOURCE source_y;
    ELEMENT_SOURCE source_rotation;
    double texture_scale_x;
    double texture_scale_y;
} ELEMENT_SPRITE;

/* ------------------------------------------------------------------ */
/* Mouse                                                               */
/* ------------------------------------------------------------------ */

#define MOUSE_LEFT_SINGLE 0x20000000u  /* a left click                     */
#define MOUSE_REPEAT 0x00200000u       /* call again while the button is held */

enum {
    MOUSE_RECT_END_OF_LIST = 0,
    MOUSE_RECT_PARENT = 1,
    MOUSE_RECT_CHILD = 2,
    MOUSE_RECT_END_OF_PARENT = 3
};

/*
 * A mouse callback: the click point in pixels of the background bitmap and
 * the mouse flags of the event (MOUSE_LEFT_SINGLE, plus MOUSE_REPEAT for a
 * repeated call while held). Called by the host between frames, on the
 * panel thread. Returns non-zero; the host does not use the value.
 */
typedef int32_t (*PANEL_MOUSE_CALLBACK)(PIXPOINT *point, uint32_t flags);

/*
 * One entry of a mouse list. A list is a parent, its children, an end of
 * parent and an end of list. Boxes are in pixels of the gauge's background
 * bitmap. The first child whose box holds the point (x from box.x up to but
 * not including box.x + width, likewise y) and whose mouse_flags include
 * MOUSE_LEFT_SINGLE gets a left click; while the button stays down it is
 * called again, with MOUSE_REPEAT added, if its mouse_flags include
 * MOUSE_REPEAT. The parent's help_id names the help for the whole gauge.
 */
typedef struct MOUSERECT {
    int32_t type;                     /* MOUSE_RECT_*                         */
    PIXBOX box;
    int32_t cursor;                   /* -1 for none                          */
    int32_t help_id;
    uint32_t mouse_flags;
    PANEL_MOUSE_CALLBACK callback;    /* NULL for none                        */
} MOUSERECT;

/* ------------------------------------------------------------------ */
/* The host's operations                                               */
/* ------------------------------------------------------------------ */

/* Opaque to modules: how the host finds the module's bitmap resources. The
 * host passes it to the install routine, which hands it back unchanged in
 * element_list_install. */
typedef struct PANEL_RESOURCES PANEL_RESOURCES;

struct GAUGEHDR;

/*
 * The host's panel interface. Owned by the host, valid from the moment the
 * host sets ImportTable.panels.pointer (before the module's init routine)
 * until the module is unloaded. Every operation is called on the panel
 * thread from inside a routine or callback of the module; none returns a
 * result, and modules never examine one.
 */
typedef struct PANELS {
    uint32_t version; /* PANELS_VERSION */

    /* Element lists; `root` is the gauge's first element (its background). */
    void (*element_list_query)(ELEMENT_HEADER *root);
    /* Loads the pictures of the tree, sets picture_size and host_state,
     * allocates string buffers. */
    void (*element_list_install)(ELEMENT_HEADER *root, PANEL_RESOURCES *resources);
    /* Binds every slot's variable. */
    void (*element_list_initialize)(ELEMENT_HEADER *root);
    /* Walks the tree in list order (root, then depth first, children in
     * order) and, for each slot, refreshes its MODULE_VAR and runs its
     * callback once. */
    void (*element_list_update)(ELEMENT_HEADER *root);
    /* Builds the drawn view anew; `phase` is the value the host gave the
     * generate routine. */
    void (*element_list_generate)(ELEMENT_HEADER *root, int32_t phase);
    /* Draws the tree with the values of the last update. */
    void (*element_list_plot)(ELEMENT_HEADER *root);
    /* Frees what element_list_install made; clears the host fields. */
    void (*element_list_kill)(ELEMENT_HEADER *root);

    /* Mouse lists. `size` is the background picture's size as loaded,
     * usually &root->picture_size; the host copies it. */
    void (*mouse_list_install)(MOUSERECT *list, struct GAUGEHDR *gauge, const PIXPOINT *size);
    void (*mouse_list_register)(MOUSERECT *list, struct GAUGEHDR *gauge);
    void (*mouse_list_unregister)(MOUSERECT *list, struct GAUGEHDR *gauge);

    /* Simulation variables: binds var->id and writes host_binding (and the
     * current value); reads the current value into var->value. */
    void (*initialize_var)(MODULE_VAR *var);
    void (*lookup_var)(MODULE_VAR *var);

    /* Sends a host event with a value. */
    void (*trigger_key_event)(uint32_t event_id, uint32_t value);
} PANELS;

/* ------------------------------------------------------------------ */
/* Gauge header and module exports                                     */
/* ------------------------------------------------------------------ */

/* Gauge services passed to a version 700 gauge callback. */
enum {
    GAUGE_SERVICE_INSTALLED = 2,  /* after install and initialize */
    GAUGE_SERVICE_KILLED = 12     /* before the kill routine      */
};

typedef void (*GAUGE_QUERY_ROUTINE)(void);
typedef void (*GAUGE_INSTALL_ROUTINE)(PANEL_RESOURCES *resources);
typedef void (*GAUGE_INITIALIZE_ROUTINE)(void);
typedef void (*GAUGE_UPDATE_ROUTINE)(void);
typedef void (*GAUGE_GENERATE_ROUTINE)(int32_t phase);
typedef void (*GAUGE_DRAW_ROUTINE)(void);
typedef void (*GAUGE_KILL_ROUTINE)(void);
typedef void (*GAUGE_CALLBACK)(struct GAUGEHDR *gauge, int32_t service, uint32_t extra);

/*
 * One gauge, static data of its module. The host calls the seven routines
 * on the panel thread: install then initialize when it installs the gauge;
 * update, then draw, every frame; generate when it builds the panel view
 * (after install, and whenever the view is rebuilt); kill when it removes
 * the gauge. Install and kill may repeat while the module stays loaded.
 * Version 700 adds `mouse_list`, which the host installs and registers
 * itself after initialize and unregisters before kill, and `gauge_callback`,
 * called with GAUGE_SERVICE_INSTALLED after initialize and
 * GAUGE_SERVICE_KILLED before kill. A 610 header leaves both NULL.
 */
typedef struct GAUGEHDR {
    int32_t version;                       /* 610 or 700                       */
    const char *name;
    ELEMENT_HEADER *const *element_list;   /* the variable holding the root    */
    GAUGE_QUERY_ROUTINE query;
    GAUGE_INSTALL_ROUTINE install;
    GAUGE_INITIALIZE_ROUTINE initialize;
    GAUGE_UPDATE_ROUTINE update;
    GAUGE_GENERATE_ROUTINE generate;
    GAUGE_DRAW_ROUTINE draw;
    GAUGE_KILL_ROUTINE kill;
    PIXPOINT default_size;                 /* host units; vertical 0           */
    MOUSERECT *mouse_list;                 /* 700 only                         */
    GAUGE_CALLBACK gauge_callback;         /* 700 only                         */
} GAUGEHDR;

/* Export "Linkage". The host calls module_init once after it has set the
 * PANELS pointer and module_deinit once before it unloads the library. */
typedef struct PANEL_LINKAGE {
    int32_t module_id;                     /* PANEL_MODULE_ID                  */
    void (*module_init)(void);
    void (*module_deinit)(void);
    uint32_t reserved[3];                  /* 0                                */
    GAUGEHDR *const *gauges;               /* NULL-terminated                  */
} PANEL_LINKAGE;

typedef struct PANEL_IMPORT_ENTRY {
    int32_t id;                            /* PANEL_IMPORT_PANELS_ID, 0 ends   */
    const PANELS *pointer;                 /* host writes before module_init   */
} PANEL_IMPORT_ENTRY;

/* Export "ImportTable": the PANELS entry, then a zero entry. */
typedef struct PANEL_IMPORT_TABLE {
    PANEL_IMPORT_ENTRY panels;
    PANEL_IMPORT_ENTRY end;
} PANEL_IMPORT_TABLE;

/* An exported picture: the bytes of a Windows BMP file (8 bits per pixel,
 * 256-entry palette, uncompressed, bottom-up rows). Read-only data of the
 * module. */
typedef struct PANEL_BITMAP_RESOURCE {
    int32_t id;
    uint32_t byte_count;
    const uint8_t *bytes;
} PANEL_BITMAP_RESOURCE;

#endif /* PANEL_ABI_H */
