// Environment reader: the simulator's directory and library variables,
// read at the start of a run. Nothing in the batch run consults them.
#include "cpdefs.h"

#include <cstdlib>
#include <string>

namespace {

// The pointers on this line and the next own copies made by env_or, which ivars_free releases.
char *ExecDir, *LibDir;
char *News_File, *Program_Path, *Help_Path, *Lib_Path, *Mfb_Capfile;
// Borrowed, unlike those above: each points into the environment or at a literal, so it must not
// be freed.
const char *Remote_Host, *Bug_Addr, *Def_Editor, *AsciiRawFile;

// A variable set to empty text still counts as set; the fallback serves only an absent one.
char *env_or(const char *name, const std::string &fallback)
{
    const char *v = getenv(name);
    return cp_copy(v ? v : fallback.c_str());
}

const char *env_text(const char *name, const char *fallback)
{
    const char *v = getenv(name);
    return v ? v : fallback;
}

std::string path(const char *dir, const char *name)
{
    return std::string(dir) + "/" + name;
}

} // namespace

void ivars()
{
    ExecDir = env_or("ZIROV_EXEC_DIR", "c:\\zirov\\bin");
    LibDir = env_or("ZIROV_LIB_DIR", "c:\\zirov\\lib");
    // The directories must be set before this, since path reads them: with ZIROV_LIB_DIR and
    // ZIROV_NEWS absent, this gives c:\zirov\lib/news.
    News_File = env_or("ZIROV_NEWS", path(LibDir, "news"));
    Mfb_Capfile = env_or("ZIROV_MFBCAP", path(LibDir, "mfbcap"));
    Help_Path = env_or("ZIROV_HELP_DIR", path(LibDir, "helpdir"));
    Lib_Path = env_or("ZIROV_SCRIPTS", path(LibDir, "scripts"));
    Program_Path = env_or("ZIROV_PATH", path(ExecDir, "zirov3"));
    Remote_Host = env_text("ZIROV_HOST", "");
    Bug_Addr = env_text("ZIROV_BUGADDR", "");
    Def_Editor = env_text("ZIROV_EDITOR", "edit");
    AsciiRawFile = env_text("ZIROV_ASCIIRAWFILE", "");
}

void ivars_free()
{
    // Lists just the env_or results; a new one must be added here too.
    for (char **p :
         {&ExecDir, &LibDir, &News_File, &Mfb_Capfile, &Help_Path, &Lib_Path, &Program_Path}) {
        cp_free(*p);
        *p = nullptr;
    }
}
