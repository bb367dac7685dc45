// idlerig-save: reads and writes the game's encrypted save files for support.
//   idlerig-save decode <save file>            print the record as JSON
//   idlerig-save encode <json file> <save file> [--force]
//   idlerig-save check <save file>             decrypt, validate, print state name and balances
//   idlerig-save restore <kept copy>           put a copy the game kept aside back in place
// The pass phrase is the "save_pass_phrase" of the game configuration (--config, IDLERIG_CONFIG,
// or config/idlerig.json of the resource folder beside the program).

#include "SaveTool.h"

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "persistence/LocalSaveController.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <iostream>

int main(int argc, char** argv) {
    using namespace idlerig;
    CLI::App app{"Decode, encode and check idlerig save files"};
    std::string configPath;
    app.add_option("--config", configPath, "game configuration (JSON) holding save_pass_phrase");
    app.require_subcommand(1);

    std::string saveFile, jsonFile;
    bool force = false;
    auto* decode = app.add_subcommand("decode", "print the JSON record held by a save file");
    decode->add_option("save-file", saveFile, "the save file, e.g. default_saves")->required();
    auto* encode = app.add_subcommand("encode", "write a save file from a JSON record");
    encode->add_option("json-file", jsonFile, "the JSON record")->required();
    encode->add_option("save-file", saveFile, "the save file to write")->required();
    encode->add_flag("--force", force, "replace an existing save file");
    auto* check = app.add_subcommand("check", "read, decrypt and validate a save file");
    check->add_option("save-file", saveFile, "the save file")->required();
    std::string keptCopy;
    auto* restore =
        app.add_subcommand("restore", "put a save the game kept aside (<state>_saves.replaced) back");
    restore->footer("When a server copy with less progress replaced the local save, the game kept the local "
                    "one as <state>_saves.replaced (then .replaced-2, -3 ...; its log names the copy). Quit "
                    "the game, run 'idlerig-save restore <data folder>/default_saves.replaced' and start the "
                    "game again: it loads the restored save and uploads it. The save file in its place is "
                    "kept aside first, so nothing is lost.");
    restore->add_option("kept-copy", keptCopy, "the kept copy, e.g. default_saves.replaced-2")->required();

    CLI11_PARSE(app, argc, argv);
    Log::SetStderrEnabled(false);

    std::string passPhrase;
    try {
        const auto path = configPath.empty() ? AppConfig::FindPath() : std::filesystem::path(configPath);
        passPhrase = LocalSaveController::PassPhrase(AppConfig::Load(path));
    } catch (const std::exception& error) {
        std::cerr << "configuration: " << error.what() << "\n";
        return 2;
    }

    if (decode->parsed())
        return save_tool::Decode(saveFile, passPhrase, std::cout, std::cerr);
    if (encode->parsed())
        return save_tool::Encode(jsonFile, saveFile, force, passPhrase, std::cout, std::cerr);
    if (restore->parsed()) {
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        return save_tool::Restore(keptCopy, passPhrase, now, std::cout, std::cerr);
    }
    return save_tool::Check(saveFile, passPhrase, std::cout, std::cerr);
}
