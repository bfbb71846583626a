// Repeated messages: a message written more often than a bound is counted
// rather than written, and summarised once with its count.
#include "ftedefs.h"

#include <map>
#include <string>
#include <vector>

namespace {

// How often one message is written before further ones are only counted.
constexpr long MESSAGE_REPEATS = 100;

// Each message's count, and the messages in the order they first came.
std::map<std::string, long> counts;
std::vector<std::string> order;

} // namespace

bool ft_message_allowed(const char *message)
{
    auto [it, fresh] = counts.try_emplace(message ? message : "", 0);
    if (fresh) order.push_back(it->first);
    return ++it->second <= MESSAGE_REPEATS;
}

void ft_message_summary(FILE *out)
{
    for (const std::string &m : order) {
        long more = counts[m] - MESSAGE_REPEATS;
        if (more <= 0) continue;
        std::string text = m;
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
            text.pop_back();
        size_t first = text.find_first_not_of(" \t");
        text.erase(0, first == std::string::npos ? text.size() : first);
        fprintf(out, "Note: %ld more of the message \"%s\" not written\n", more, text.c_str());
    }
    counts.clear();
    order.clear();
}
