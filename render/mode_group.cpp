#include <iterator>
#include <utility>
#include <vector>

#include "render/result_drawing.h"

namespace torvanel {
namespace {

// ops[begin, end) of `page` become `replacement`, and that range [begin, end) its new extent;
// every other recorded index behind it moves along.
void Replace(ResultPage& page, std::size_t& begin, std::size_t& end,
             std::vector<PagePrimitive> replacement) {
    const std::size_t oldEnd = end;
    const auto change = static_cast<std::ptrdiff_t>(replacement.size()) -
                        static_cast<std::ptrdiff_t>(oldEnd - begin);
    page.ops.erase(page.ops.begin() + static_cast<std::ptrdiff_t>(begin),
                   page.ops.begin() + static_cast<std::ptrdiff_t>(oldEnd));
    page.ops.insert(page.ops.begin() + static_cast<std::ptrdiff_t>(begin),
                    std::make_move_iterator(replacement.begin()),
                    std::make_move_iterator(replacement.end()));
    for (std::size_t* index : {&page.bottomBandBegin, &page.bottomBandEnd, &page.modeBlocksBegin,
                               &page.modeBlocksEnd, &page.modeCurvesBegin, &page.modeCurvesEnd}) {
        if (index != &begin && index != &end && *index >= oldEnd) {
            *index = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*index) + change);
        }
    }
    end = begin + replacement.size();
}

}  // namespace

ResultPage WithModeGroup(ResultPage page, const BeamModel& model, const RunModes& modes,
                         SketchScale scale, int firstMode, const ExtendedAnalysis* mesh) {
    const std::size_t size = page.ops.size();
    const bool recorded = page.modeBlocksBegin <= page.modeBlocksEnd &&
                          page.modeBlocksEnd <= page.modeCurvesBegin &&
                          page.modeCurvesBegin <= page.modeCurvesEnd && page.modeCurvesEnd <= size;
    if (firstMode <= 0 || !recorded || PageModeCount(modes, firstMode) == 0) return page;

    // The page geometry of the run (the same page size whatever the client), drawn afresh.
    ResultCanvas canvas;
    BeginResultPage(canvas, ClientRect{0, 0, page.width, page.height});
    canvas.page.ops.clear();
    DrawFrequencyBlocks(canvas, model, modes, firstMode);
    std::vector<PagePrimitive> blocks = std::exchange(canvas.page.ops, {});
    DrawModeShapes(canvas, model, modes, scale, firstMode, mesh);
    std::vector<PagePrimitive> curves = std::exchange(canvas.page.ops, {});

    // The curves lie behind the blocks, so they go first and leave the blocks' indices alone.
    Replace(page, page.modeCurvesBegin, page.modeCurvesEnd, std::move(curves));
    Replace(page, page.modeBlocksBegin, page.modeBlocksEnd, std::move(blocks));
    return page;
}

}  // namespace torvanel
