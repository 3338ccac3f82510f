// What the page's JavaScript (glue.js) does for the C++ side: the browser's text engine,
// Web Audio, vibration, sharing, links, storage and the page's history. Each call returns
// at once; whatever the browser answers later comes back through the tomeli_web_* entry
// points of main.cpp.
#pragma once
#include <cstdint>

extern "C" {
// The browser's text engine lays a text out in a box: wrapping texts break lines by the
// Unicode rules with the strict Japanese ones, only between phrases (after spaces and
// punctuation) while they shrink and inside words too at the smallest size. The language
// picks the right forms of the characters that Chinese and Japanese share.
//
// The largest size, from `pixel_size` down, at which the text fits box_w x box_h.
int tomeli_js_text_fit(const char* text, float pixel_size, int wrap, int box_w, int box_h, int language);
// Draws the text at `pixel_size` with the page's fonts into the GL texture `texture` (white
// on clear). Writes to `out` (`out_length` entries): the texture's width and height,
// whether the text fits its box, the number of lines, then each line's first and end byte.
void tomeli_js_text(unsigned texture, const char* text, float pixel_size, int wrap, int box_w, int box_h,
                    int language, int32_t* out, int out_length);

// Web Audio. A clip is interleaved 16-bit stereo; `source` names an audio source.
void tomeli_js_audio_clip(const char* name, const int16_t* samples, int frames, int rate);
void tomeli_js_audio_play(int source, const char* name, int one_shot, int loop, float volume);
void tomeli_js_audio_stop(int source);

// 0 light, 1 medium, 2 heavy, 3 success; nothing where the browser cannot vibrate.
void tomeli_js_haptic(int kind);
// The Web Share API with the game's picture, else the clipboard (then a notice).
void tomeli_js_share(const char* text);
void tomeli_js_open(const char* url);

// Reads every stored file of the save folder into `folder` (the page's memory file
// system), then calls tomeli_web_start.
void tomeli_js_storage_load(const char* folder);
// Stores one file of the save folder; `keep` marks a file kept aside, which must be safe
// before anything else is written.
void tomeli_js_storage_put(const char* name, const uint8_t* bytes, int size, int keep);

// The page: history entries for the back key, visibility, the first frame, the end.
void tomeli_js_page_init();
// A frame painted, and the milliseconds its stepping, draw list and painting took here.
void tomeli_js_painted(int frame, double work_ms);
void tomeli_js_quit();
}
