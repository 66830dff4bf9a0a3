/*
 * Runs the life-analysis command, which prints an analysis or, with --prompt-only, the prompt for
 * it. runLifeAnalysis parses the arguments and then branches; both branches use the shared contact
 * names and the database from the global options, so configureProcess has to come first. Too few
 * messages is a normal outcome with exit status 0: null in JSON, a sentence otherwise.
 */
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/cli_command.h"
#include "contacts/contact_name_cache.h"
#include "life_analysis/life_analysis.h"

namespace vibeloom::cli {
namespace {

namespace repo = PersonalityStatsRepository;

constexpr const char* kNotEnoughMessages = "Not enough messages found to build an analysis.";

struct LifeAnalysisArguments {
    bool json = false;
    bool promptOnly = false;
};

// Flags may come in any order and may repeat. Nothing else is accepted, not even a chat id,
// because the analysis covers the whole history.
LifeAnalysisArguments parseArguments(const Arguments& args) {
    LifeAnalysisArguments parsed;
    for (const auto& arg : args) {
        if (arg == "--json") {
            parsed.json = true;
        } else if (arg == "--prompt-only") {
            parsed.promptOnly = true;
        } else {
            throw UsageError{"Unknown argument for life-analysis: " + arg};
        }
    }
    return parsed;
}

// nlohmann::json keeps its keys sorted, so the output starts with archetype, curiosity and
// dateRange whatever the order here.
nlohmann::json analysisJson(const LifeAnalysis& a) {
    return {
        {"archetype", a.archetype},
        {"personality", a.personality},
        {"timeline", a.timeline},
        {"foresight", a.foresight},
        {"patterns", a.patterns},
        {"messageCount", a.messageCount},
        {"dateRange", a.dateRange},
        {"warmth", a.warmth},
        {"expressiveness", a.expressiveness},
        {"verbosity", a.verbosity},
        {"curiosity", a.curiosity},
        {"enthusiasm", a.enthusiasm},
        {"lexicalRichness", a.lexicalRichness},
    };
}

void printAnalysis(const LifeAnalysis& a) {
    std::cout << a.archetype << "\n"
              << a.dateRange << " \u00b7 " << a.messageCount << " messages\n";
    const std::pair<const char*, const std::string*> sections[] = {
        {"PERSONALITY", &a.personality},
        {"TIMELINE", &a.timeline},
        {"FORESIGHT", &a.foresight},
        {"PATTERNS", &a.patterns},
    };
    for (const auto& [title, body] : sections) std::cout << "\n" << title << "\n" << *body << "\n";
    // The scores below go through C stdio. Flushing first hands over the text still held by
    // std::cout, so that the scores come after it.
    std::cout << std::flush;
    std::printf(
        "\nwarmth %.2f  expressiveness %.2f  verbosity %.2f  curiosity %.2f  enthusiasm %.2f  "
        "lexical richness %.2f\n",
        a.warmth, a.expressiveness, a.verbosity, a.curiosity, a.enthusiasm, a.lexicalRichness);
    std::fflush(stdout);
}

// What would leave the machine, byte for byte, with nothing sent.
int printPrompt(const GlobalOptions& options, const LifeAnalysisArguments& args) {
    const auto inputs =
        repo::gatherLifeAnalysisInputs(ContactNameCache::shared().snapshot(), options.database);
    if (args.json) {
        std::cout << (inputs ? nlohmann::json{{"prompt", repo::lifeAnalysisPrompt(*inputs)}}
                             : nlohmann::json(nullptr))
                         .dump(2)
                  << "\n";
    } else if (inputs) {
        // No newline is added, so the output ends where the prompt ends.
        std::cout << repo::lifeAnalysisPrompt(*inputs) << std::flush;
    } else {
        // Goes to standard error, so that a redirected prompt is either the real one or empty;
        // runLifeAnalysis prints the same sentence to standard output, where it is the answer.
        std::cerr << kNotEnoughMessages << "\n";
    }
    return 0;
}

}  // namespace

int runLifeAnalysis(const GlobalOptions& options, const Arguments& rawArgs) {
    const LifeAnalysisArguments args = parseArguments(rawArgs);
    if (args.promptOnly)
        return printPrompt(options, args);

    const std::optional<LifeAnalysis> analysis =
        repo::lifeAnalysis(ContactNameCache::shared().snapshot(), options.database);
    if (args.json) {
        std::cout << (analysis ? analysisJson(*analysis) : nlohmann::json(nullptr)).dump(2) << "\n";
    } else if (analysis) {
        printAnalysis(*analysis);
    } else {
        std::cout << kNotEnoughMessages << "\n";
    }
    return 0;
}

}  // namespace vibeloom::cli
