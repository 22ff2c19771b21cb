/*
 * platform_settings.h - the host's settings store, with the registry's
 * meaning: open a key by its path, test or read a named value, close.
 *
 * The store is a plain text file that the host loads when it starts
 * (platform_host.h). Its lines:
 *
 *   # a comment (also ';'); blank lines are ignored
 *   [SOFTWARE\Microsoft\Microsoft Games\Flight Simulator\7.0]
 *   PlayerName = Pilot
 *   path = /home/pilot/panel/data
 *
 * A line in brackets starts a key (a key may appear more than once; its
 * values add up); NAME = VALUE gives the current key a text value. Blanks
 * around the line, the name and the value are dropped; the value is the
 * rest of the line, backslashes and all. Key paths and value names compare
 * without regard to ASCII case, as the registry's do.
 *
 * Host thread only. A key handle holds its own copy of the key's values and
 * stays valid until closed, even if the store is reloaded meanwhile.
 */
#ifndef PLATFORM_SETTINGS_H
#define PLATFORM_SETTINGS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses. */
#define PLATFORM_SETTINGS_OK 0
#define PLATFORM_SETTINGS_NOT_FOUND 2   /* no such key or value             */
#define PLATFORM_SETTINGS_INVALID 87    /* a NULL handle or missing argument */
#define PLATFORM_SETTINGS_MORE_DATA 234 /* the value does not fit the block  */

typedef struct PlatformSettingsKey PlatformSettingsKey;

/* Host: replaces the store with the contents of `file`. Returns 0, or
 * non-zero after writing "FILE:LINE: message" (or "FILE: message" when the
 * file cannot be read) to standard error; the store is then empty. */
int platform_settings_load(const char *file);

/* The same from the text of a settings file held in memory; `file_name`
 * names it in messages. */
int platform_settings_load_text(const char *file_name, const char *text, size_t size);

/* Host: empties the store. */
void platform_settings_clear(void);

/* Opens the key `key_path` and sets *key, or sets *key to NULL and returns
 * NOT_FOUND (or INVALID for NULL arguments). */
int platform_settings_open(const char *key_path, PlatformSettingsKey **key);

/*
 * Looks up the value `value_name` of an open key.
 * - data NULL: tests that the value exists; when data_bytes is not NULL it
 *   receives the value's size (text plus terminator).
 * - data given: *data_bytes holds the block's capacity; the text and its
 *   terminator are copied and *data_bytes receives their size. A value that
 *   does not fit returns MORE_DATA, writes nothing into the block and sets
 *   *data_bytes to the size needed.
 * Returns OK, NOT_FOUND, MORE_DATA or INVALID (no key, no name, or data
 * without data_bytes).
 */
int platform_settings_query(PlatformSettingsKey *key, const char *value_name, void *data,
                            uint32_t *data_bytes);

/* Closes a key; NULL does nothing. */
void platform_settings_close(PlatformSettingsKey *key);

#ifdef __cplusplus
}
#endif

#endif
