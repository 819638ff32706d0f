// build/polyx-bake OUT_FOLDER SOUNDS_FOLDER: makes, at build time, what the game would otherwise
// make at its first start: the glyph atlas of the default fonts, the icon atlas and the
// synthesised sounds, as
// baked files (see platform/storage/baked_file.h) in OUT_FOLDER. The game checks each file's key
// and checksum at start and makes its own when one is missing, stale or damaged, so a part that
// cannot be made here (no font installed) is reported and left out, never fatal.
#include "platform/audio/clip_cache.h"
#include "platform/audio/recipe_reader.h"
#include "platform/audio/synth.h"
#include "platform/render/font.h"
#include "platform/render/icon_atlas.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    using namespace polyx;
    if (argc != 3) {
        std::cerr << "usage: polyx-bake OUT_FOLDER SOUNDS_FOLDER\n";
        return 2;
    }
    const std::string out = argv[1], sounds = argv[2];
    int rc = 0;
    std::string error;
    try {
        const Font font(FontFiles::Default());
        if (!StoreBaked(out, Font::kAtlasFile, font.AtlasId(), font.AtlasPayload(), error)) {
            std::cerr << "polyx-bake: " << error << "\n";
            rc = 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "polyx-bake: no glyph atlas (the game bakes its own at start): " << e.what() << "\n";
    }
    const IconAtlas icons;
    if (!StoreBaked(out, IconAtlas::kAtlasFile, IconAtlas::Id(), icons.Payload(), error)) {
        std::cerr << "polyx-bake: " << error << "\n";
        rc = 1;
    }
    const auto recipes = RecipeReader::readFolder(sounds, error);
    if (!recipes) {
        std::cerr << "polyx-bake: no sounds: " << error << "\n";
        return 1;
    }
    if (!StoreBaked(out, kClipsFile, ClipsId(*recipes, RecipeFolderKey(sounds)), ClipsPayload(Synth().renderAll(*recipes)), error)) {
        std::cerr << "polyx-bake: " << error << "\n";
        rc = 1;
    }
    return rc;
}
