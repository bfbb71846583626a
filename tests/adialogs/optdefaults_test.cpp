// The options dialog's defaults against the simulator's: every row of the
// dialog's string block, written as the editor writes it, read by the simulator.
#include "adlgfix.h"

#include "analog/optdlg.h"
#include "analog/paramlist.h"
#include "dialog/dlgskel.h"
#include "model/resids.h"

#include "ckt.h"
#include "cpdefs.h"
#include "ftedefs.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The simulator's record of options, as the front end sets it from an
// options card.
class OptionDefaults : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        FILE *sink = std::fopen("/dev/null", "w");
        ASSERT_NE(sink, nullptr);
        cp_out = sink;
        messages = open_memstream(&text, &size);
        ASSERT_NE(messages, nullptr);
        cp_err = messages;
        ft_init();
    }
    void TearDown() override
    {
        std::fclose(cp_out);
        std::fclose(messages);
        std::free(text);
        cp_out = stdout;
        cp_err = stderr;
        DialogTest::TearDown();
    }
    // The options of a circuit read with the card; the message stream's
    // text in *said.
    CKToptions Read(const std::string &card, std::string *said)
    {
        std::string deck = "options\nr1 1 0 1k\nv1 1 0 1\n" + card + "\n.end\n";
        FILE *fp = fmemopen(deck.data(), deck.size(), "r");
        std::fflush(messages);
        size_t from = size;
        inp_spsource(fp, false, "options.net"); // closes fp
        std::fflush(messages);
        *said = std::string(text + from, size - from);
        CKToptions read{};
        if (ft_curckt && ft_curckt->ci_defTask) read = ft_curckt->ci_defTask->TSKopt;
        free_circuit(ft_curckt);
        ft_curckt = nullptr;
        return read;
    }
    FILE *messages = nullptr;
    char *text = nullptr;
    size_t size = 0;
};

// Where the simulator keeps each option the dialog offers, and how it
// keeps it: kelvin for the temperatures the dialog gives in degrees C; no
// field for the iteration limits the simulator does not support.
struct Field {
    const char *key;
    double CKToptions::*real;
    int CKToptions::*integer;
};
const Field kFields[] = {
    {"ABSTOL", &CKToptions::abstol, nullptr},      {"CHGTOL", &CKToptions::chgtol, nullptr},
    {"DEFAD", &CKToptions::defaultMosAD, nullptr}, {"DEFAS", &CKToptions::defaultMosAS, nullptr},
    {"DEFL", &CKToptions::defaultMosL, nullptr},   {"DEFW", &CKToptions::defaultMosW, nullptr},
    {"GMIN", &CKToptions::gmin, nullptr},          {"ITL1", nullptr, &CKToptions::dcMaxIter},
    {"ITL2", nullptr, &CKToptions::dcTrcvMaxIter}, {"ITL3", nullptr, nullptr},
    {"ITL4", nullptr, &CKToptions::tranMaxIter},   {"ITL5", nullptr, nullptr},
    {"PIVREL", &CKToptions::pivotRelTol, nullptr}, {"RELTOL", &CKToptions::reltol, nullptr},
    {"TEMP", &CKToptions::temp, nullptr},          {"TNOM", &CKToptions::nomTemp, nullptr},
    {"TRTOL", &CKToptions::trtol, nullptr},        {"VNTOL", &CKToptions::voltTol, nullptr},
};

double valueOf(const CKToptions &o, const Field &f)
{
    return f.real ? o.*f.real : o.*f.integer;
}

// The editor writes an option on the card only when its row differs from
// the dialog's default: a default that is not the simulator's would leave
// the run at the simulator's value while the dialog shows its own. Each
// row's default, written as the editor writes it, must give the
// simulator's default (to the digits a single holds, which the dialog
// keeps), and a row given another value must reach the field, so that the
// comparison is with the option the row names.
TEST_F(OptionDefaults, EveryRowOfTheDialogGivesTheSimulatorsDefault)
{
    const CKToptions defaults{};
    std::vector<std::string> rows = TableRows(strOptionsCard, strOptionsLast);
    ASSERT_EQ(rows.size(), std::size(kFields));
    const std::string card = LoadText(strOptionsCard);
    ASSERT_EQ(card, ".OPTIONS ");
    for (const std::string &row : rows) {
        const std::string key = RowKey(row);
        SCOPED_TRACE(row);
        const Field *field = nullptr;
        for (const Field &f : kFields)
            if (key == f.key) field = &f;
        ASSERT_NE(field, nullptr) << "a row the simulator's record has no place for";
        std::string said;
        CKToptions read = Read(card + OptionCardWord(row), &said);
        if (!field->real && !field->integer) {
            // Without effect, as the run says.
            std::string lower = key;
            for (char &ch : lower)
                ch = (char)std::tolower((unsigned char)ch);
            EXPECT_NE(said.find("Warning: option " + lower + " is currently unsupported."),
                      std::string::npos)
                << said;
            continue;
        }
        EXPECT_EQ(said.find("arning"), std::string::npos) << said;
        double simulator = valueOf(defaults, *field), editor = valueOf(read, *field);
        EXPECT_NEAR(editor, simulator, 1e-6 * std::fabs(simulator)) << OptionCardWord(row);
        // Twice the default (or 1 for 0) reaches the field.
        double shown = ParameterNumber(RowValue(row));
        char other[32];
        std::snprintf(other, sizeof other, "%g", shown == 0 ? 1 : 2 * shown);
        std::string changed = RowWithValue(row, other);
        read = Read(card + OptionCardWord(changed), &said);
        EXPECT_EQ(said.find("arning"), std::string::npos) << said;
        EXPECT_GT(std::fabs(valueOf(read, *field) - simulator), 1e-3 * std::fabs(simulator))
            << OptionCardWord(changed) << " does not reach the field";
    }
}

} // namespace
