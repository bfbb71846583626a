// Word lexer: splits one line of text into a word list, honouring single,
// double and back quotes, the quote-next character, commas and comments.
#include "cpdefs.h"

#include <cstring>
#include <string>

namespace {

constexpr int ESCAPE = 27;

// Character source: the given text (its end reads as a line end), or a
// stream when no text is given (end of input also reads as a line end).
struct Source {
    const char *text;
    FILE *stream;
    bool ended = false;

    int next()
    {
        if (ended) return '\n';
        int c;
        if (text) {
            c = static_cast<unsigned char>(*text);
            if (c) text++;
        } else {
            c = stream ? getc(stream) : EOF;
            if (c == EOF) c = 0;
        }
        if (c == 0) {
            ended = true;
            return '\n';
        }
        return c == ESCAPE ? '[' : c;
    }
};

struct Lexer {
    Source src;
    std::string word;
    size_t rawlen = 0; // characters of the raw line seen so far
    wordlist *first = nullptr;
    wordlist *cur = nullptr;

    void store_word()
    {
        cur->wl_word = cp_copy(word.c_str());
        word.clear();
    }

    void end_word()
    {
        if (word.empty()) return;
        store_word();
        auto *n = static_cast<wordlist *>(cp_alloc(sizeof(wordlist)));
        n->wl_prev = cur;
        cur->wl_next = n;
        cur = n;
    }

    wordlist *end_line()
    {
        if (!word.empty()) {
            store_word();
        } else if (cur != first) {
            wordlist *prev = cur->wl_prev;
            prev->wl_next = nullptr;
            cp_free(cur);
            cur = prev;
        }
        return first;
    }

    // Takes one character and applies the length limits of the word and
    // of the raw line. A word cut at its limit starts a fresh raw line, so
    // the rest of an over-long word still comes back as a word.
    int take()
    {
        int c = src.next();
        rawlen++;
        if (word.size() >= CP_WORD_MAX) {
            fputs("Warning: word too long.\n", cp_errstream());
            rawlen = 0;
            return ' ';
        }
        if (rawlen > CP_WORD_MAX) {
            fputs("Warning: line too long.\n", cp_errstream());
            return '\n';
        }
        return c;
    }

    static char quoted(int c) { return static_cast<char>((c & 0x7f) | CP_QUOTE_BIT); }

    // Single quotes: characters up to the closing quote join the word with
    // their quote bit set. Returns the line end that ended the part, or 0.
    int single_quoted()
    {
        for (;;) {
            if (word.size() >= CP_WORD_MAX) return 0;
            int c = take();
            if (c == '\n') return '\n';
            if (c == '\'') return 0;
            word += quoted(c);
        }
    }

    // Double or back quotes: the quotes stay, a backslash quotes the next
    // character. Returns the line end that ended the part, or 0.
    int double_quoted(int q)
    {
        word += static_cast<char>(q);
        for (;;) {
            if (word.size() >= CP_WORD_MAX - 1) return 0;
            int c = take();
            if (c == '\n') return '\n';
            if (c == q) {
                word += static_cast<char>(q);
                return 0;
            }
            if (c == '\\') {
                c = take();
                if (c == '\n') return '\n';
                word += quoted(c);
                continue;
            }
            word += static_cast<char>(c);
        }
    }

    wordlist *run()
    {
        first = cur = static_cast<wordlist *>(cp_alloc(sizeof(wordlist)));
        int paren = 0;
        for (;;) {
            int c = take() & 0x7f;
            if (c == CP_QUOTE_NEXT) {
                c = take();
                if (c == '\n') return end_line();
                word += quoted(c);
                continue;
            }
            if (c == cp_hash && rawlen == 1) {
                wl_free(first);
                return nullptr;
            }
            if (c == '(')
                paren++;
            else if (c == ')')
                paren--;
            switch (c) {
            case ' ':
            case '\t': end_word(); break;
            case '\n': return end_line();
            case '\'':
                if (single_quoted() == '\n') return end_line();
                break;
            case '"':
            case '`':
                if (double_quoted(c) == '\n') return end_line();
                break;
            case ',':
                if (paren < 1 && !word.empty())
                    end_word();
                else
                    word += ',';
                break;
            default: word += static_cast<char>(c); break;
            }
        }
    }
};

} // namespace

wordlist *cp_lexer(const char *text)
{
    Lexer lx{{text, text ? nullptr : (cp_inp_cur ? cp_inp_cur : stdin)}};
    return lx.run();
}
