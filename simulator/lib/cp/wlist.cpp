// Word lists and quoting: doubly linked lists of words, printing with the
// quote bits cleared, and removal of surrounding double quotes.
#include "cpdefs.h"

#include <cstring>

// Builds, joins, reverses, prints and frees doubly linked word lists, and strips quotes from
// single words. Each node owns a copy of its word, and the list functions expect the head, as they
// follow wl_next. wl_new sets no links, so the code counts on cp_alloc returning zeroed memory.
wordlist *wl_new(const char *word)
{
    auto *wl = static_cast<wordlist *>(cp_alloc(sizeof(wordlist)));
    wl->wl_word = cp_copy(word);
    return wl;
}

void wl_free(wordlist *list)
{
    while (list) {
        wordlist *next = list->wl_next;
        cp_free(list->wl_word);
        cp_free(list);
        list = next;
    }
}

// Joins the nodes themselves without copying, so list2 must not be freed separately afterwards.
wordlist *wl_append(wordlist *list, wordlist *list2)
{
    if (!list) return list2;
    if (!list2) return list;
    wordlist *last = list;
    while (last->wl_next)
        last = last->wl_next;
    last->wl_next = list2;
    list2->wl_prev = last;
    return list;
}

wordlist *wl_reverse(wordlist *list)
{
    wordlist *first = list;
    while (list) {
        // Saved before the links are swapped, as wl_next then points backwards.
        wordlist *next = list->wl_next;
        list->wl_next = list->wl_prev;
        list->wl_prev = next;
        first = list;
        list = next;
    }
    return first;
}

char *wl_flatten(const wordlist *list)
{
    // One byte for the terminator, then each word plus a separator: "ab" and "c" reserve 6 bytes
    // and use 5.
    size_t len = 1;
    for (const wordlist *w = list; w; w = w->wl_next)
        len += (w->wl_word ? strlen(w->wl_word) : 0) + 1;
    char *text = static_cast<char *>(cp_alloc(len));
    char *p = text;
    for (const wordlist *w = list; w; w = w->wl_next) {
        if (w->wl_word) {
            size_t n = strlen(w->wl_word);
            memcpy(p, w->wl_word, n);
            p += n;
        }
        if (w->wl_next) *p++ = ' ';
    }
    *p = '\0';
    return text;
}

static void cp_printword(const char *word, FILE *stream)
{
    if (!word) return;
    for (const char *s = word; *s; s++)
        putc(static_cast<unsigned char>(*s) & 0x7f, stream);
}

void wl_print(const wordlist *list, FILE *stream)
{
    for (const wordlist *w = list; w; w = w->wl_next) {
        cp_printword(w->wl_word, stream);
        if (w->wl_next) putc(' ', stream);
    }
}

char *cp_unquote(const char *word)
{
    if (!word) return nullptr;
    if (*word == '"') word++;
    char *c = cp_copy(word);
    size_t n = strlen(c);
    // The length test covers a lone quote, which is already empty here.
    if (n > 0 && c[n - 1] == '"') c[n - 1] = '\0';
    return c;
}
