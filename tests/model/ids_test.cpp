// Tests that the id headers and the editor's resource files agree: every menu
// item, key, library device type and string the code loads has its name, and
// every device type its line of the type table.
#include "model/devtypes.h"
#include "model/ids.h"
#include "model/resids.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kSource = PKG_SOURCE_DIR;

std::vector<std::string> readLines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// One name of the header: its value and, for a menu item, the item's text
// as the header quotes it (empty when it quotes none).
struct Named {
    std::string name;
    int value;
    std::string text;
};

// The names of one prefix ("cmd", "dt", "msg" or "str") as the text of a
// header of editor/model defines them.
std::vector<Named> headerNames(const std::string &prefix, const std::string &header = "ids.h")
{
    const std::regex def("^\\s*(" + prefix + "\\w+) =\\s+(\\d+),\\s*(// \"(.*)\")?");
    std::vector<Named> out;
    for (const std::string &line : readLines(kSource + "/editor/model/" + header)) {
        std::smatch m;
        if (std::regex_search(line, m, def))
            out.push_back({m[1], std::stoi(m[2]), m[3].matched ? m[4].str() : ""});
    }
    return out;
}

// The menu items (id and text) and accelerator ids of every resource file of
// the editor.
struct ResourceCommands {
    std::map<int, std::string> items;
    std::vector<int> itemOrder; // the item ids in the order the menus give them
    std::set<int> keys;
};

// The files of a folder whose names end in one of the suffixes.
std::vector<std::string> filesIn(const std::string &dir,
                                 std::initializer_list<std::string> suffixes)
{
    std::vector<std::string> files;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            for (const std::string &suffix : suffixes)
                if (name.size() > suffix.size() &&
                    name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    return files;
}

// The editor's resource files.
std::vector<std::string> resourceFiles()
{
    return filesIn(kSource + "/editor/resources", {".res"});
}

ResourceCommands resourceCommands()
{
    std::vector<std::string> files = resourceFiles();
    const std::regex item("^\\s*item \"((?:[^\"\\\\]|\\\\.)*)\" (\\d+)");
    const std::regex key("^\\s*(\"[^\"]*\"|VK_\\w+) (\\d+)");
    ResourceCommands out;
    for (const std::string &file : files) {
        enum { none, menu, keys } block = none;
        int depth = 0;
        for (const std::string &line : readLines(file)) {
            std::smatch m;
            if (block == none) {
                if (line.rfind("menu ", 0) == 0)
                    block = menu, depth = 1;
                else if (line.rfind("accelerators ", 0) == 0)
                    block = keys, depth = 1;
            } else if (std::regex_search(line, std::regex("^\\s*end\\s*$"))) {
                if (--depth == 0) block = none;
            } else if (block == menu && std::regex_search(line, std::regex("^\\s*popup "))) {
                depth++;
            } else if (block == menu && std::regex_search(line, m, item)) {
                EXPECT_TRUE(out.items.emplace(std::stoi(m[2]), m[1]).second)
                    << "menu item id " << m[2] << " twice in " << file;
                out.itemOrder.push_back(std::stoi(m[2]));
            } else if (block == keys && std::regex_search(line, m, key)) {
                out.keys.insert(std::stoi(m[2]));
            }
        }
    }
    return out;
}

// The header's text is what the compiler read: a few names read both ways.
TEST(Ids, HeaderTextIsReadAsCompiled)
{
    std::map<std::string, int> cmd, dt;
    for (const Named &n : headerNames("cmd"))
        cmd[n.name] = n.value;
    for (const Named &n : headerNames("dt"))
        dt[n.name] = n.value;
    EXPECT_EQ(cmd["cmdMacroButton"], cmdMacroButton);
    EXPECT_EQ(cmd["cmdAbout"], cmdAbout);
    EXPECT_EQ(cmd["cmdWaveforms"], cmdWaveforms);
    EXPECT_EQ(cmd["cmdTile"], cmdTile);
    EXPECT_EQ(cmd["cmdWindow4"], cmdWindow4);
    EXPECT_EQ(dt["dtAND"], dtAND);
    EXPECT_EQ(dt["dtRocket"], dtRocket);
    EXPECT_EQ(dt["dtMultimeter"], dtMultimeter);
    EXPECT_EQ(cmdWaveforms, 4081);
    EXPECT_EQ(dtRocket, 180);
}

// No value has two names, so every use reads the one name of its number.
TEST(Ids, EveryValueHasOneName)
{
    for (const char *prefix : {"cmd", "dt"}) {
        std::map<int, std::string> seen;
        for (const Named &n : headerNames(prefix)) {
            auto [at, fresh] = seen.emplace(n.value, n.name);
            EXPECT_TRUE(fresh) << n.name << " and " << at->second << " are both " << n.value;
        }
    }
}

// Every item of the menus has the name whose quoted text is the item's, and
// every quoted name is an item with that text, the items in the order of
// their names: renumbering either side, or moving an item, fails here.
TEST(Ids, MenuItemsAndCommandNamesAgree)
{
    ResourceCommands res = resourceCommands();
    std::map<int, const Named *> byValue;
    std::vector<Named> names = headerNames("cmd");
    std::vector<int> namedOrder;
    for (const Named &n : names)
        if (!n.text.empty()) namedOrder.push_back(n.value);
    EXPECT_EQ(res.itemOrder, namedOrder) << "the menu's items and their names differ in order";
    ASSERT_FALSE(namedOrder.empty());
    EXPECT_EQ(namedOrder.front(), cmdAbout);
    for (const Named &n : names)
        byValue[n.value] = &n;
    for (const auto &[id, text] : res.items) {
        auto it = byValue.find(id);
        ASSERT_NE(it, byValue.end()) << "menu item " << id << " \"" << text << "\" has no name";
        EXPECT_EQ(it->second->text, text) << it->second->name << " quotes another item's text";
    }
    for (const Named &n : names) {
        if (n.text.empty()) continue;
        auto it = res.items.find(n.value);
        ASSERT_NE(it, res.items.end()) << n.name << " = " << n.value << " is no menu item";
        EXPECT_EQ(it->second, n.text) << n.name;
    }
}

// Every key of the accelerator tables sends a named command, and every name
// without an item of its own is reached by a key (the window list) or is
// the toolbar's macro button.
TEST(Ids, KeysSendNamedCommands)
{
    ResourceCommands res = resourceCommands();
    EXPECT_GE(res.keys.size(), 50u);
    std::set<int> named;
    std::vector<Named> names = headerNames("cmd");
    for (const Named &n : names)
        named.insert(n.value);
    for (int id : res.keys)
        EXPECT_TRUE(named.count(id)) << "key command " << id << " has no name";
    for (const Named &n : names) {
        if (!n.text.empty() || n.value == cmdMacroButton) continue;
        EXPECT_TRUE(res.keys.count(n.value)) << n.name << " is neither an item nor a key";
    }
}

// Every type of the device library's source has a name.
TEST(Ids, EveryLibraryDeviceTypeIsNamed)
{
    std::set<int> named;
    for (const Named &n : headerNames("dt"))
        named.insert(n.value);
    const std::regex type("^\\s*type (\\d+)\\s*$");
    int devices = 0;
    for (const std::string &line : readLines(kSource + "/editor/resources/devices.txt")) {
        std::smatch m;
        if (!std::regex_search(line, m, type)) continue;
        devices++;
        EXPECT_TRUE(named.count(std::stoi(m[1]))) << "device type " << m[1] << " has no name";
    }
    EXPECT_GT(devices, 100);
}

// The strings blocks of every resource file of the editor: id and text as
// the file writes it between the quotes (escapes unread).
std::map<int, std::string> resourceStrings()
{
    const std::regex entry("^\\s*(\\d+) \"((?:[^\"\\\\]|\\\\.)*)\"\\s*$");
    std::map<int, std::string> out;
    for (const std::string &file : resourceFiles()) {
        bool inStrings = false;
        for (const std::string &line : readLines(file)) {
            std::smatch m;
            if (!inStrings) {
                inStrings = line.rfind("strings", 0) == 0;
            } else if (std::regex_search(line, std::regex("^\\s*end\\s*$"))) {
                inStrings = false;
            } else if (std::regex_search(line, m, entry)) {
                EXPECT_TRUE(out.emplace(std::stoi(m[1]), m[2]).second)
                    << "string " << m[1] << " twice, again in " << file;
            }
        }
    }
    return out;
}

// The string names read as compiled, and every one is a string of the tables
// with the text its name quotes: renumbering or rewording either side fails.
TEST(Ids, StringNamesAndStringTablesAgree)
{
    std::map<std::string, int> byName;
    std::map<int, std::string> seen;
    std::map<int, std::string> strings = resourceStrings();
    ASSERT_GT(strings.size(), 300u);
    int named = 0;
    for (const char *prefix : {"msg", "str"}) {
        for (const Named &n : headerNames(prefix, "resids.h")) {
            named++;
            byName[n.name] = n.value;
            auto [at, fresh] = seen.emplace(n.value, n.name);
            EXPECT_TRUE(fresh) << n.name << " and " << at->second << " are both " << n.value;
            ASSERT_FALSE(n.text.empty()) << n.name << " quotes no text";
            auto it = strings.find(n.value);
            ASSERT_NE(it, strings.end()) << n.name << " = " << n.value << " is in no strings block";
            EXPECT_EQ(it->second, n.text) << n.name << " quotes another text";
        }
    }
    EXPECT_GT(named, 150);
    EXPECT_EQ(byName["msgRenumberDesignations"], msgRenumberDesignations);
    EXPECT_EQ(byName["msgNoMemory"], msgNoMemory);
    EXPECT_EQ(byName["msgTranMaxStep"], msgTranMaxStep);
    EXPECT_EQ(byName["strDiodeModel"], strDiodeModel);
    EXPECT_EQ(byName["strSubcircuit"], strSubcircuit);
    EXPECT_EQ(msgNoMemory, 5023);
    EXPECT_EQ(strSubcircuit, 6400);
}

// The calls that take a string id get a name, never a number: a literal id
// in the editor's sources fails here with its place.
TEST(Ids, StringIdsArePassedByName)
{
    const std::string calls = "\\b(DisplayMessage|DisplayErrorMessage|BLDDisplayMessage|LoadText|"
                              "FieldErrorId|GetFile|getFile|MessageText)\\(";
    const std::regex call(calls), literal(calls + "[^;]*?\\b[56]\\d{3}\\b");
    std::vector<std::string> sources;
    for (const char *dir :
         {"model", "nodestate", "schematic", "dialog", "digital", "analog", "plot", "app", "bin"})
        for (const std::string &file : filesIn(kSource + "/editor/" + dir, {".cpp", ".h"}))
            sources.push_back(file);
    ASSERT_GT(sources.size(), 50u);
    for (const std::string &file : sources) {
        std::vector<std::string> lines = readLines(file);
        for (size_t i = 0; i < lines.size(); i++) {
            if (!std::regex_search(lines[i], call)) continue;
            // A call may run on to the next line.
            std::string text = lines[i] + (i + 1 < lines.size() ? " " + lines[i + 1] : "");
            EXPECT_FALSE(std::regex_search(text, literal))
                << file << ":" << i + 1 << " passes a string id as a number";
        }
    }
}

// Every cursor and bitmap name is a numbered resource of that kind, a bitmap
// the file its name quotes, and every numbered one has its name.
TEST(Ids, CursorAndBitmapNamesAgree)
{
    std::map<int, std::string> cursors, bitmaps;
    const std::regex resource("^(cursor|bitmap) (\\d+) (\\S+)");
    for (const std::string &file : resourceFiles()) {
        for (const std::string &line : readLines(file)) {
            std::smatch m;
            if (!std::regex_search(line, m, resource)) continue;
            (m[1] == "cursor" ? cursors : bitmaps)[std::stoi(m[2])] = m[3];
        }
    }
    for (auto [prefix, table] : {std::pair{"cur", &cursors}, std::pair{"bmp", &bitmaps}}) {
        std::vector<Named> names = headerNames(prefix, "resids.h");
        EXPECT_EQ(names.size(), table->size()) << prefix << " names and resources";
        for (const Named &n : names) {
            auto it = table->find(n.value);
            ASSERT_NE(it, table->end()) << n.name << " = " << n.value << " is no resource";
            if (!n.text.empty()) {
                EXPECT_EQ(it->second, n.text) << n.name;
            }
        }
    }
    EXPECT_EQ(curDelete, 3);
    EXPECT_EQ(curBlank, 12);
    EXPECT_EQ(bmpToolBoxMono, 14);
}

// Every named type has its line in the device type table, and the table
// holds no line for a code without a name.
TEST(Ids, EveryDeviceTypeHasOneTableLine)
{
    std::set<int> named;
    for (const Named &n : headerNames("dt")) {
        named.insert(n.value);
        EXPECT_EQ(DevTypeOf(n.value).type, n.value) << n.name << " has no line";
    }
    int count = 0;
    const DevType *table = DevTypeTable(&count);
    EXPECT_EQ(count, (int)named.size());
    for (int i = 0; i < count; i++)
        EXPECT_TRUE(named.count(table[i].type)) << "line " << i << " has an unnamed code";
}

} // namespace
