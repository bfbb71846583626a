// For the tests that type: text typed as the host's keyboard gives it to
// the window layer, a key's press followed by the character it typed.
#pragma once

#include "plat.h"

#include <cctype>
#include <string>

// Types UTF-8 text: a letter, digit or blank as its key's press and release
// around the character as text; any other character as text alone, as a
// key with no virtual key of its own types it; Return as its key.
inline void TypeText(const std::string &utf8)
{
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (c == '\r') {
            plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
        } else {
            int vk = isalnum(c) || c == ' ' ? toupper(c) : 0;
            if (vk) plat_input_key(vk, TRUE, 0);
            plat_input_text(utf8.substr(i, len).c_str());
            if (vk) plat_input_key(vk, FALSE, 0);
        }
        i += len;
    }
}
