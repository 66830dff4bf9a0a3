// The story pack for the demo chat and for the largest group chat of a
// generated 1,000,000-message history: each page split into layout, render and
// PNG encoding, and the whole pack as StoryPackRenderJob builds it (encoding
// and writing on a worker while the next page renders). The pack's target is
// at most 1.5 × eight times the render-plus-encode floor of one page; the
// counter floor_ratio is the pack's time over the time of rendering and
// encoding its eight pages one after another, measured alternately.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <iostream>
#include <map>

#include "bench_history.h"
#include "cli/story_pack_payload.h"
#include "contacts/contact_name_cache.h"
#include "store/chat_repository.h"
#include "story_pack_render_job.h"
#include "story_page_renderer.h"
#include "storypack/story_pack_config.h"
#include "ui_fonts.h"

namespace {

using namespace vibeloom;
using namespace vibeloom::app;

const QSize kStorySize(storypack::storySize.width, storypack::storySize.height);

struct Corpus {
    std::string name;
    SharePackPayload payload;
    std::vector<StoryPage> plan;
    double floorMs = 0;  // sum over pages of render + encode
};

int64_t largestListedGroupChat(const std::filesystem::path& database) {
    const auto chats =
        filterChats(ChatRepository::loadChats(200, ContactNameCache::shared().snapshot(),
                                              MessagesSource::chatDb(database)),
                    "", ContactNameCache::shared().snapshot());
    if (chats.empty())
        throw std::runtime_error("no group chat");
    return chats.front().id;
}

double renderEncodeFloorMs(const Corpus& corpus, int runs);

void BM_PageLayout(benchmark::State& state, const Corpus* corpus) {
    StoryPageRenderer renderer(kStorySize);
    const StoryPage& page = corpus->plan[static_cast<size_t>(state.range(0))];
    for (auto _ : state) renderer.layOut(page);
}

// The first render of a freshly laid-out page, as in a pack (later renders
// of the same page reuse cached paintings and glyphs).
void BM_PageRender(benchmark::State& state, const Corpus* corpus) {
    StoryPageRenderer renderer(kStorySize);
    const StoryPage& page = corpus->plan[static_cast<size_t>(state.range(0))];
    for (auto _ : state) {
        state.PauseTiming();
        renderer.layOut(page);
        state.ResumeTiming();
        benchmark::DoNotOptimize(renderer.render());
    }
}

void BM_PageEncode(benchmark::State& state, const Corpus* corpus) {
    StoryPageRenderer renderer(kStorySize);
    renderer.layOut(corpus->plan[static_cast<size_t>(state.range(0))]);
    const QImage image = renderer.render();
    for (auto _ : state) benchmark::DoNotOptimize(encodePNG(image));
}

// Each iteration builds the pack and then, untimed, measures the floor right
// after it, so that both see the same load on a shared machine.
void BM_WholePack(benchmark::State& state, const Corpus* corpus) {
    double packMs = 0;
    double floorMs = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        StoryPackRenderJob job(corpus->payload, dir.path().toStdString());
        QSignalSpy done(&job, &StoryPackRenderJob::succeeded);
        QElapsedTimer timer;
        timer.start();
        job.start();
        if (!done.wait(120'000))
            state.SkipWithError("the pack did not finish");
        packMs += timer.nsecsElapsed() / 1e6;
        state.PauseTiming();
        floorMs += renderEncodeFloorMs(*corpus, 1);
        state.ResumeTiming();
    }
    state.counters["floor_8_pages_ms"] = floorMs / static_cast<double>(state.iterations());
    state.counters["floor_ratio"] = packMs / floorMs;
}

// Median wall time of `runs` calls, in milliseconds.
template <typename F>
double medianMs(int runs, F&& call) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        call();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// render + encode of every page, the pack's floor without any overlap.
double renderEncodeFloorMs(const Corpus& corpus, int runs) {
    StoryPageRenderer renderer(kStorySize);
    double total = 0;
    for (const StoryPage& page : corpus.plan) {
        QImage image;
        std::vector<double> renders;
        for (int run = 0; run < runs; ++run) {
            renderer.layOut(page);
            QElapsedTimer timer;
            timer.start();
            image = renderer.render();
            renders.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(renders.begin(), renders.end());
        total += renders[renders.size() / 2];
        total += medianMs(runs, [&] { benchmark::DoNotOptimize(encodePNG(image)); });
    }
    return total;
}

Corpus makeCorpus(std::string name, SharePackPayload payload) {
    Corpus corpus{std::move(name), std::move(payload), {}, 0};
    corpus.plan = storypack::makePagePlan(corpus.payload, storypack::kinds);
    corpus.floorMs = renderEncodeFloorMs(corpus, 5);
    return corpus;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    useSoftwareSceneGraph();
    QGuiApplication app(argc, argv);
    applyUiFont();
    benchmark::Initialize(&argc, argv);

    const auto history = bench::benchHistory(1'000'000);
    static std::vector<Corpus> corpora;
    corpora.reserve(2);
    corpora.push_back(makeCorpus("demo", cli::loadSharePackPayload(-1, {})));
    corpora.push_back(makeCorpus("1M", cli::loadSharePackPayload(largestListedGroupChat(history),
                                                                 MessagesSource::chatDb(history))));

    for (const Corpus& corpus : corpora) {
        std::cerr << corpus.name << ": \"" << corpus.payload.chatTitle
                  << "\", render+encode floor of 8 pages " << corpus.floorMs << " ms\n";
        for (const auto& [label, function] :
             std::vector<std::pair<std::string, void (*)(benchmark::State&, const Corpus*)>>{
                 {"PageLayout", BM_PageLayout},
                 {"PageRender", BM_PageRender},
                 {"PageEncode", BM_PageEncode}}) {
            benchmark::RegisterBenchmark((label + "/" + corpus.name).c_str(), function, &corpus)
                ->DenseRange(0, static_cast<int>(corpus.plan.size()) - 1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark(("WholePack/" + corpus.name).c_str(), BM_WholePack, &corpus)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
