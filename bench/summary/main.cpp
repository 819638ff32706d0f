// build/bench-summary FILE.json...: the table of the game's speed goals from one `make bench`.
// Reads the JSON reports of the benchmark binaries and prints, for every benchmark labelled as a
// goal (bench/support/goal.h), its median next to the goal, and whether it holds. A benchmark of
// any binary joins the table by its label alone; nothing here lists them. A benchmark that reports
// the machine's load while it ran (a counter named machine_load) has it printed beside its rows:
// on a shared machine a wall time means little without it.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string title, op, unit, metric;
    double goal = 0.0, value = 0.0;
    bool found = false;
    double load = -1.0;  // the machine's load while it was measured; < 0: not reported
};

// Seconds per one of `unit`, 0 when it is not a time unit.
double SecondsPer(const std::string& unit) {
    if (unit == "ns") return 1e-9;
    if (unit == "us") return 1e-6;
    if (unit == "ms") return 1e-3;
    if (unit == "s") return 1.0;
    return 0.0;
}

bool Holds(const Row& r) { return r.op == "<=" ? r.value <= r.goal : r.value >= r.goal; }

}  // namespace

int main(int argc, char** argv) {
    const std::regex label(R"(^goal (<=|>=) ([0-9.eE+-]+) (\S+): (.*) \[(\w+)\]$)");
    std::vector<Row> rows;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i]);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A counter that is 0 in every repetition has a coefficient of variation of 0/0, which
        // the library writes as a bare nan: not JSON.
        text = std::regex_replace(text, std::regex(R"(:\s*-?(nan|inf|infinity)\b)", std::regex::icase), ": null");
        nlohmann::json report = nlohmann::json::parse(text, nullptr, false);
        if (report.is_discarded() || !report.contains("benchmarks")) {
            std::cerr << "bench-summary: " << argv[i] << " is no benchmark report\n";
            continue;
        }
        for (const auto& b : report["benchmarks"]) {
            // The median of repetitions, or the only run when there were none.
            const bool aggregate = b.value("run_type", std::string()) == "aggregate";
            if (aggregate && b.value("aggregate_name", std::string()) != "median") continue;
            // One row per goal of the label (goal.h joins them with " || ").
            const std::string goals = b.value("label", std::string());
            for (std::size_t start = 0; start <= goals.size();) {
                const std::size_t end = std::min(goals.find(" || ", start), goals.size());
                const std::string text = goals.substr(start, end - start);
                start = end + 4;
                std::smatch m;
                if (!std::regex_match(text, m, label)) continue;
                Row r{m[4], m[1], m[3], m[5], std::stod(m[2])};
                if (r.metric == "real_time" || r.metric == "cpu_time") {
                    const double from = SecondsPer(b.value("time_unit", std::string("ns"))), to = SecondsPer(r.unit);
                    if (b.contains(r.metric) && from > 0.0 && to > 0.0) r.value = b[r.metric].get<double>() * from / to, r.found = true;
                } else if (b.contains(r.metric) && b[r.metric].is_number()) {
                    r.value = b[r.metric].get<double>();
                    r.found = true;
                }
                if (b.value("error_occurred", false)) r.found = false;
                if (b.contains("machine_load") && b["machine_load"].is_number()) r.load = b["machine_load"].get<double>();
                rows.push_back(r);
            }
        }
    }
    std::printf("\n%-72s %12s %14s\n", "figure (median of one `make bench` run)", "measured", "goal");
    for (const Row& r : rows) {
        char measured[32], goal[40];
        // As many decimals as the goal needs to be told apart from it: a ratio of 1.052 is no
        // 1.1 next to a goal of 1.05.
        const int decimals = std::abs(r.goal) < 10.0 ? 3 : 1;
        if (r.found) std::snprintf(measured, sizeof measured, "%.*f %s", decimals, r.value, r.unit.c_str());
        else std::snprintf(measured, sizeof measured, "(no figure)");
        std::snprintf(goal, sizeof goal, "%s %g %s", r.op.c_str(), r.goal, r.unit.c_str());
        char load[32] = "";
        if (r.load >= 0.0) std::snprintf(load, sizeof load, "  (machine load %.1f)", r.load);
        std::printf("%-72s %12s %14s  %s%s\n", r.title.c_str(), measured, goal, !r.found ? "NOT MEASURED" : Holds(r) ? "holds" : "MISSED", load);
    }
    return 0;
}
