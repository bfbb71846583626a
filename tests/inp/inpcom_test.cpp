// Netlist reading: numbering, continuation lines, .include, "@" lines,
// premature end of file and case folding.
#include "inptest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using V = std::vector<std::string>;

TEST(Reader, NumbersNonEmptyLinesAndAcceptsCrLf)
{
    ErrCapture err;
    card *d = read_deck("title\r\n\r\n\nR1 1 0 1K\r\n   \r\nV1 1 0 1\r\n");
    EXPECT_EQ(lines(d), (V{"title", "R1 1 0 1K", "   ", "V1 1 0 1"}));
    EXPECT_EQ(numbers(d), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(err.text(), "");
    free_deck(d);
}

TEST(Reader, PrematureEofWarnsOnce)
{
    ErrCapture err;
    card *d = read_deck("t\nr1 1 0 1");
    EXPECT_EQ(lines(d), (V{"t", "r1 1 0 1"}));
    EXPECT_EQ(err.text(), "Warning: premature EOF\n");
    free_deck(d);
}

// A file whose lines end with CR alone would read as one line: the reading
// stops and says why. A CR that ends the file ends its last line.
TEST(Reader, CrOnlyLineEndsAreNamed)
{
    for (const char *text : {"t\rr1 1 0 1\r.op\r", "t\rr1 1 0 1\r.op"}) {
        ErrCapture err;
        card *d = read_deck(text);
        EXPECT_EQ(d, nullptr) << text;
        EXPECT_EQ(err.text(), "Error: the netlist ends its lines with CR alone (no line feed); "
                              "save it with LF or CR LF line ends\n")
            << text;
    }
    // A CR within a line of a file of LF lines stays in its card (a binary
    // file has many).
    ErrCapture err;
    card *d = read_deck("t\r\nr1 1\r0 1\n.op\r");
    EXPECT_EQ(lines(d), (V{"t", "r1 1\r0 1", ".op"}));
    EXPECT_EQ(err.text(), "");
    free_deck(d);
}

TEST(Reader, AtLineEndsReading)
{
    card *d = read_deck("t\nr1 1 0 1\n@\nr2 1 0 1\n");
    EXPECT_EQ(lines(d), (V{"t", "r1 1 0 1"}));
    free_deck(d);
}

TEST(Reader, Continuations)
{
    card *d = read_deck("t\n.model d1 d\n* note\n+ is=1e-14\nr1 1 0 1\n");
    EXPECT_EQ(lines(d), (V{"t", ".model d1 d  is=1e-14", "r1 1 0 1"}));
    ASSERT_NE(d->li_next->li_actual, nullptr);
    EXPECT_EQ(lines(d->li_next->li_actual), (V{".model d1 d", "+ is=1e-14"}));
    EXPECT_EQ(numbers(d->li_next->li_actual), (std::vector<int>{2, 4}));
    EXPECT_EQ(d->li_next->li_next->li_linenum, 5);
    free_deck(d);

    d = read_deck("t\nr1 1\n+ 0\n+ 1k\n");
    EXPECT_EQ(lines(d), (V{"t", "r1 1  0  1k"}));
    EXPECT_EQ(lines(d->li_next->li_actual), (V{"r1 1", "+ 0", "+ 1k"}));
    free_deck(d);

    // Two joined cards in a row, comments among the lines of the second, and
    // a card of a thousand lines: each gets all its text and all its lines.
    std::string text = "t\nr1 1\n+ 0\n+ 1k\nv1 1 0 pwl(\n* a\n+ 0 0\n$ b\n";
    std::string joined = "v1 1 0 pwl( ";
    for (int i = 1; i <= 1000; i++) {
        text += "+ " + std::to_string(i) + "u 1\n";
        joined += " " + std::to_string(i) + "u 1 ";
    }
    text += "+ )\nr2 1 0 1\n";
    d = read_deck(text.c_str());
    EXPECT_EQ(lines(d),
              (V{"t", "r1 1  0  1k", joined.substr(0, 11) + "  0 0 " + joined.substr(12) + " )",
                 "r2 1 0 1"}));
    EXPECT_EQ(lines(d->li_next->li_actual), (V{"r1 1", "+ 0", "+ 1k"}));
    EXPECT_EQ(lines(d->li_next->li_next->li_actual).size(), 1003u);
    EXPECT_EQ(numbers(d->li_next->li_next->li_actual).back(), 1009);
    free_deck(d);
}

TEST(Reader, ContinuationWithoutTarget)
{
    card *d = read_deck("t\n+ 2 3\n");
    EXPECT_EQ(lines(d), (V{"t", "+ 2 3"}));
    EXPECT_STREQ(d->li_next->li_error, "Illegal continuation line: ignored.");
    free_deck(d);
}

TEST(Reader, Include)
{
    TempFile lib("inc_lib.txt", "* lib\nr9 9 0 1\n+ k\n@\nignored\n");
    ErrCapture err;
    card *d = read_deck("t\n.INCLUDE inc_lib.txt rest\nr1 1 0 1\n.include\nr2 2 0 1\n");
    EXPECT_EQ(lines(d), (V{"t", "*INCLUDE inc_lib.txt", "* lib", "r9 9 0 1  k",
                           "*end of: inc_lib.txt", "r1 1 0 1", "r2 2 0 1"}));
    EXPECT_EQ(numbers(d), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(err.text(), "Error: .include filename missing\n");
    free_deck(d);
}

TEST(Reader, IncludeCommentsKeepTheRequestAsWritten)
{
    TempFile lib("inc_keep.txt", "r9 9 0 1\n");
    card *d = read_deck("t\n.Include\t inc_keep.txt rest\n.includes inc_keep.txt\n");
    EXPECT_EQ(lines(d), (V{"t", "*Include\t inc_keep.txt", "r9 9 0 1", "*end of:\t inc_keep.txt",
                           "*includes inc_keep.txt", "r9 9 0 1", "*end of:s inc_keep.txt"}));
    free_deck(d);
}

// How often a text occurs in another.
int count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// Sets the reading's limits for one test and puts the defaults back.
struct Limits {
    INPlimits saved = inp_limits;
    ~Limits() { inp_limits = saved; }
};

// Every limit stops the whole reading with one message naming the limit,
// the file and the line, and yields no deck.
TEST(Reader, LimitsStopTheReadingOnce)
{
    TempFile twice("inc_twice.txt", "x\n.include inc_twice.txt\n.include inc_twice.txt\n");
    TempFile lines("inc_lines.txt", "a\n\nb\nc\nd\ne\n");
    TempFile longline("inc_long.txt", "r1 1 0 1\n\n" + std::string(100, 'x') + "\n");
    struct {
        const char *what;
        void (*set)();
        std::string deck, message;
    } cases[] = {
        {"depth", [] {}, "t\n.include inc_twice.txt\n",
         "Error: .include nesting deeper than 32 levels: inc_twice.txt at line 2 of "
         "inc_twice.txt\n"},
        {"files", [] { inp_limits.maxFiles = 20; }, "t\n.include inc_twice.txt\n",
         "Error: the netlist includes more than 20 files; reading stopped at line "},
        {"line", [] { inp_limits.maxLine = 64; }, "t\n.include inc_long.txt\n",
         "Error: line 3 of inc_long.txt is longer than 64 characters\n"},
        {"bytes", [] { inp_limits.maxBytes = 35; }, "title\n.include inc_lines.txt\n",
         "Error: the netlist and its include files hold more than 35 bytes; reading stopped "
         "at line 4 of inc_lines.txt\n"},
        {"lines", [] { inp_limits.maxLines = 5; }, "title\n.include inc_lines.txt\n",
         "Error: the netlist and its include files hold more than 5 lines; reading stopped "
         "at line 5 of inc_lines.txt\n"},
    };
    for (auto &c : cases) {
        Limits keep;
        c.set();
        ErrCapture err;
        card *d = read_deck(c.deck);
        EXPECT_EQ(d, nullptr) << c.what;
        std::string text = err.text();
        EXPECT_EQ(text.rfind(c.message, 0), 0u) << c.what << ": " << text;
        EXPECT_EQ(count(text, "Error"), 1) << c.what << ": " << text;
        free_deck(d);
    }
}

// A line with no end (a file without any newline) stops at the stated
// length instead of growing until memory runs out.
TEST(Reader, EndlessLineStopsAtItsLimit)
{
    TempFile endless("inc_endless.txt", std::string((16 << 20) + 10, 'x'));
    ErrCapture err;
    card *d = read_deck("t\n.include inc_endless.txt\n");
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(err.text(), "Error: line 1 of inc_endless.txt is longer than 16777216 characters\n");
}

// An include file that cannot be read stops the whole reading with the
// reason: the circuit would be incomplete. A directory, a device or a FIFO
// is refused by what it is before anything is read from it, and a FIFO
// without a writer never makes the reading wait.
TEST(Reader, IncludeThatCannotBeReadStopsTheReading)
{
    std::string fifo = "inc_fifo_" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct {
        std::string deck, message;
    } cases[] = {
        {"t\n.include /dev/zero\n", "Error: .include /dev/zero at line 2 of the netlist: is a "
                                    "device, not a file\n"},
        {"t\nr1 1 0 1\n.include /tmp\n", "Error: .include /tmp at line 3 of the netlist: is a "
                                         "directory\n"},
        {"t\n.include /nonexistent/x.lib\nr1 1 0 1\n",
         "Error: .include /nonexistent/x.lib at line 2 of the netlist: No such file or "
         "directory\n"},
        {"t\n.include " + fifo + "\n",
         "Error: .include " + fifo + " at line 2 of the netlist: is a FIFO, not a file\n"},
    };
    for (auto &c : cases) {
        ErrCapture err;
        card *d = read_deck(c.deck);
        EXPECT_EQ(d, nullptr) << c.deck;
        EXPECT_EQ(err.text(), c.message);
    }
    remove(fifo.c_str());
}

// A UTF-16 file, with or without its byte order mark, is not read as lines
// of garbage: the reading says the file is not plain text.
TEST(Reader, Utf16IsNotPlainText)
{
    auto wide = [](const std::string &text, bool bigEndian, bool mark) {
        std::string out = mark ? (bigEndian ? "\xfe\xff" : "\xff\xfe") : "";
        for (char c : text) {
            out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        }
        return out;
    };
    std::string text = "title\nr1 1 0 1k\n.op\n";
    for (bool be : {false, true}) {
        for (bool mark : {false, true}) {
            TempFile f("inc_wide.txt", wide(text, be, mark));
            ErrCapture err;
            card *d = read_deck("t\n.include inc_wide.txt\n");
            EXPECT_EQ(d, nullptr);
            EXPECT_EQ(err.text(), "Error: inc_wide.txt is not plain text (it reads as UTF-16); "
                                  "save it as plain text\n")
                << be << mark;
        }
    }
    FILE *f = tmpfile();
    std::string top = wide(text, false, true);
    fwrite(top.data(), 1, top.size(), f);
    rewind(f);
    ErrCapture err;
    card *deck = nullptr;
    EXPECT_FALSE(inp_readfile(f, "wide.net", &deck));
    fclose(f);
    EXPECT_EQ(deck, nullptr);
    EXPECT_EQ(err.text(), "Error: wide.net is not plain text (it reads as UTF-16); save it as "
                          "plain text\n");
}

TEST(Reader, LongAndBinaryLines)
{
    std::string big(200000, 'a');
    std::string bin = std::string("t\n") + big + "\n" + std::string("\x01\x02\0\xff r\n", 6);
    ErrCapture err;
    card *d = read_deck(bin);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(strlen(d->li_next->li_line), big.size());
    EXPECT_STREQ(d->li_next->li_next->li_line, "\x01\x02_\xff r");
    inp_casefix(d->li_next->li_next->li_line);
    EXPECT_STREQ(d->li_next->li_next->li_line, "___\xff r");
    free_deck(d);
}

TEST(CaseFix, FoldsOutsideQuotes)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"R1 A \"AbC\" X", "r1 a  AbC  x"},
        {"V1 \"Open End", "v1  Open End"},
        {"A\tB\bC", "a\tb_c"},
        {"", ""},
        // Bytes above 127 stay as written: "a\xe9" must not become "ai".
        {"A\xe9 Ai \xc3\x89", "a\xe9 ai \xc3\x89"},
        {"\"\xe9\" \xff", " \xe9  \xff"},
    };
    for (auto c : cases) {
        std::string s = c.in;
        inp_casefix(s.data());
        EXPECT_EQ(s, c.out) << c.in;
    }
    inp_casefix(nullptr);
}

} // namespace
