// Tests that the command id and device type header and the editor's resource
// files agree: every menu item, key and library device type has its name.
#include "model/devtypes.h"
#include "model/ids.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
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

// The names of one prefix ("cmd" or "dt") as the header's text defines them.
std::vector<Named> headerNames(const std::string &prefix)
{
    const std::regex def("^\\s*(" + prefix + "\\w+) =\\s+(\\d+),\\s*(// \"(.*)\")?");
    std::vector<Named> out;
    for (const std::string &line : readLines(kSource + "/editor/model/ids.h")) {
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
    std::set<int> keys;
};

ResourceCommands resourceCommands()
{
    const std::string dir = kSource + "/editor/resources";
    std::vector<std::string> files;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".res") == 0)
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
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
// every quoted name is an item with that text: renumbering either side, or
// moving an item, fails here.
TEST(Ids, MenuItemsAndCommandNamesAgree)
{
    ResourceCommands res = resourceCommands();
    ASSERT_EQ(res.items.size(), 100u) << "the menu SCHEMTRX has items 4000 to 4099";
    std::map<int, const Named *> byValue;
    std::vector<Named> names = headerNames("cmd");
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
