// Typed variables: option words to variables, values to words, and the
// global variable list that lookups by name search (nothing adds to it).
#include "cpdefs.h"

#include <cstring>

// Turns option words into a linked list of typed variables, turns a variable back into words, and
// looks variables up by name and type. cp_setparse decides for each word whether it is a flag or a
// name with a value, and passes plain values to set_value and parenthesised ones to parse_list.
// Its result belongs to the caller, to be released with free_variables; it is not linked into the
// global list here, which is the one cp_getvar searches.
variable *variables = nullptr;

namespace {

// Copies the name, so the caller still owns and frees its own. The value is left for the caller to
// fill in to match the type.
variable *new_var(const char *name, char type)
{
    auto *v = static_cast<variable *>(cp_alloc(sizeof(variable)));
    v->va_name = cp_copy(name);
    v->va_type = type;
    return v;
}

// A value text becomes a real when it reads as a number (letters behind the
// number are allowed), else a string.
void set_value(variable *v, const char *text)
{
    // The type follows from the text, replacing whatever new_var was given. No earlier string is
    // freed, so v must not hold one yet.
    char *pos = const_cast<char *>(text);
    double *d = ft_numparse(&pos, false);
    if (d) {
        v->va_type = VT_REAL;
        v->va_real = *d;
    } else {
        v->va_type = VT_STRING;
        v->va_string = cp_copy(text);
    }
}

// The elements of a parenthesised list; w points at the "(" word. Returns
// the list and moves w behind the matching ")", or sets ok false.
variable *parse_list(const wordlist *&w, bool &ok)
{
    variable *head = nullptr, *tail = nullptr;
    // The opening word counts as depth 1. Inner parentheses change the depth but are also kept as
    // string elements: "( a ( b ) )" yields a, (, b and ).
    int depth = 1;
    for (w = w->wl_next; w; w = w->wl_next) {
        const char *word = w->wl_word ? w->wl_word : "";
        if (!strcmp(word, "(")) {
            depth++;
        } else if (!strcmp(word, ")")) {
            if (--depth == 0) {
                w = w->wl_next;
                ok = true;
                return head;
            }
        }
        variable *e = new_var("", VT_STRING);
        set_value(e, word);
        if (tail)
            tail->va_next = e;
        else
            head = e;
        tail = e;
    }
    // The words ran out before the matching ")". The partial list is still returned so that the
    // caller can free it.
    ok = false;
    return head;
}

void free_var(variable *v)
{
    // Only the string and list types own further memory; a list frees its elements through
    // free_variables, which calls back here for each.
    if (v->va_type == VT_STRING)
        cp_free(v->va_string);
    else if (v->va_type == VT_LIST)
        free_variables(v->va_vlist);
    cp_free(v->va_name);
    cp_free(v);
}

} // namespace

void free_variables(variable *list)
{
    while (list) {
        variable *next = list->va_next;
        free_var(list);
        list = next;
    }
}

variable *cp_setparse(const wordlist *words)
{
    variable *result = nullptr;
    const wordlist *w = words;
    // Releases everything built so far, since a failed parse returns no partial result.
    auto fail = [&](variable *partial) {
        free_variables(partial);
        free_variables(result);
        return nullptr;
    };
    while (w) {
        char *name = cp_unquote(w->wl_word ? w->wl_word : "");
        w = w->wl_next;
        const char *follow = (w && w->wl_word) ? w->wl_word : nullptr;
        char *eq = strchr(name, '=');
        // Without an "=" in this word or at the start of the next, the word is a flag, set to
        // true.
        if ((!follow || *follow != '=') && !eq) {
            variable *v = new_var(name, VT_BOOL);
            v->va_bool = 1;
            v->va_next = result;
            result = v;
            cp_free(name);
            continue;
        }
        char *value;
        // The spellings "a = 1", "a =1", "a=1" and "a= 1" all end here with the value in its own
        // copy and w behind the words used.
        if (follow && !strcmp(follow, "=")) {
            w = w->wl_next;
            if (!w) {
                cp_error("bad set form.");
                cp_free(name);
                return fail(nullptr);
            }
            value = cp_copy(w->wl_word ? w->wl_word : "");
            w = w->wl_next;
        } else if (follow && *follow == '=') {
            value = cp_copy(follow + 1);
            w = w->wl_next;
        } else {
            *eq = '\0';
            if (eq[1]) {
                value = cp_copy(eq + 1);
            } else {
                if (!follow) {
                    cp_error(" %s equals what?.", name);
                    cp_free(name);
                    return fail(nullptr);
                }
                value = cp_copy(follow);
                w = w->wl_next;
            }
        }
        char *unq = cp_unquote(value);
        cp_free(value);
        variable *v = new_var(name, VT_STRING);
        cp_free(name);
        if (!strcmp(unq, "(")) {
            // w stands behind the "(" word; step back onto it for the walk.
            const wordlist *at = w ? w->wl_prev : nullptr;
            bool ok = false;
            variable *elems = nullptr;
            if (at) {
                elems = parse_list(at, ok);
            } else {
                // "(" was the last word, or came out of a name=( word.
                ok = false;
            }
            if (!ok) {
                cp_error("bad set form.");
                cp_free(unq);
                free_variables(elems);
                return fail(v);
            }
            v->va_type = VT_LIST;
            v->va_vlist = elems;
            // parse_list left this pointer behind the closing ")", where the next option starts.
            w = at;
        } else {
            set_value(v, unq);
        }
        cp_free(unq);
        // Prepending makes the result run backwards: "a b=2" gives b, then a.
        v->va_next = result;
        result = v;
    }
    return result;
}

// The words are new and belong to the caller. A list becomes its elements' words in order, so an
// empty one gives null.
wordlist *cp_varwl(const variable *var)
{
    char buf[64];
    switch (var->va_type) {
    case VT_BOOL: return wl_new(var->va_bool ? "TRUE" : "FALSE");
    case VT_NUM: snprintf(buf, sizeof buf, "%d", var->va_num); return wl_new(buf);
    // %G keeps six significant digits, so 1234567 comes out as 1.23457E+06.
    case VT_REAL: snprintf(buf, sizeof buf, "%G", var->va_real); return wl_new(buf);
    case VT_STRING: return wl_new(var->va_string);
    case VT_LIST: {
        wordlist *list = nullptr;
        for (const variable *e = var->va_vlist; e; e = e->va_next)
            list = wl_append(list, cp_varwl(e));
        return list;
    }
    default: return nullptr;
    }
}

int cp_getvar(const char *name, int type, void *value)
{
    for (const variable *v = variables; v; v = v->va_next) {
        // Name and type must both match: a VT_REAL variable is not found when VT_NUM is asked for.
        if (strcmp(v->va_name, name) || v->va_type != type) continue;
        switch (type) {
        case VT_BOOL: *static_cast<bool *>(value) = v->va_bool != 0; return 1;
        case VT_NUM: *static_cast<int *>(value) = v->va_num; return 1;
        case VT_REAL: *static_cast<double *>(value) = v->va_real; return 1;
        case VT_STRING: strcpy(static_cast<char *>(value), v->va_string); return 1;
        default: *static_cast<const variable **>(value) = v->va_vlist; return 1;
        }
    }
    // A missing flag reads as false; for the other types the caller's value stays untouched.
    if (type == VT_BOOL) *static_cast<bool *>(value) = false;
    return 0;
}
