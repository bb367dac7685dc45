/*
 * Turns save files into readable JSON or a summary, and JSON or a kept copy back into a save file.
 * Reading goes through shared helpers that load the file, strip its line end and decode it; each
 * helper reports its own failure and returns an empty result, so a caller only has to stop. Both
 * writing commands finish parsing their input before they touch the target, then encrypt the
 * record's JSON, add one line feed and hand it to AtomicFile. No state is kept between calls.
 */
#include "SaveTool.h"

#include "engine/AtomicFile.h"
#include "engine/KeptCopies.h"
#include "numbers/LargeNumber.h"
#include "persistence/LocalSaveController.h"
#include "persistence/SaveManager.h"
#include "persistence/StringCipher.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>

namespace idlerig::save_tool {
namespace {

namespace fs = std::filesystem;

// The whole file, or none with the reason written to err.
std::optional<std::string> ReadWhole(const fs::path& file, std::ostream& err) {
    std::error_code error;
    // The error_code forms return false instead of throwing, so a path that cannot be examined
    // also ends as a message and an empty result.
    if (!fs::exists(file, error)) {
        err << "cannot read " << file.string() << ": no such file\n";
        return std::nullopt;
    }
    if (!fs::is_regular_file(file, error)) {
        err << "cannot read " << file.string() << ": not a regular file\n";
        return std::nullopt;
    }
    // As the game: a file far longer than any save is not read.
    auto content = AtomicFile::ReadAtMost(file, LocalSaveController::MaxSaveFileBytes);
    if (!content) {
        err << content.error << "\n";
        return std::nullopt;
    }
    return std::move(content.content);
}

// The save text of a save file (its line without the final line feed), or none with the reason.
std::optional<std::string> ReadSaveText(const fs::path& file, std::ostream& err) {
    auto content = ReadWhole(file, err);
    if (!content)
        return std::nullopt;
    // This must come before the look at the last character, since back() on an empty string is
    // undefined.
    if (content->empty()) {
        err << file.string() << ": the file is empty\n";
        return std::nullopt;
    }
    // Encode and Restore end the file with one line feed, and just one is removed here: "abc" plus
    // a line feed gives "abc". A file holding nothing but a line feed passes the test above and
    // reaches the decoder as empty text.
    if (content->back() == '\n')
        content->pop_back();
    return content;
}

// The save record in `file`, or none with the reason on `err`.
std::shared_ptr<PlayerSaveInfo> ReadSaveRecord(const fs::path& file, const std::string& passPhrase,
                                               std::ostream& err) {
    const auto text = ReadSaveText(file, err);
    if (!text)
        return nullptr;
    // Decoding can fail in several ways, so any standard exception is turned into a message naming
    // the file, and callers need only test for null.
    try {
        return LocalSaveController::DecodeSaveText(*text, passPhrase);
    } catch (const std::exception& error) {
        err << file.string() << ": " << error.what() << "\n";
        return nullptr;
    }
}

// Shows the formatted number beside the stored pair it came from. A coefficient of 1.5 with
// magnitude 2 adds "(1.5 x 1000^2)", that is 1.5 million.
std::string Amount(float coefficient, std::int32_t magnitude) {
    return fmt::format("{} ({} x 1000^{})", LargeNumber(coefficient, magnitude).ToString(), coefficient,
                       magnitude);
}

} // namespace

// Stops at the JSON and builds no save record, so content that Check would refuse can still be
// printed and looked at.
int Decode(const fs::path& saveFile, const std::string& passPhrase, std::ostream& out, std::ostream& err) {
    const auto text = ReadSaveText(saveFile, err);
    if (!text)
        return 1;
    std::string plain;
    try {
        plain = StringCipher::Decrypt(*text, passPhrase);
    } catch (const CipherError& error) {
        err << saveFile.string() << ": cannot decrypt: " << error.what() << "\n";
        return 1;
    }
    // The last argument turns parse exceptions off; bad input comes back as a discarded value,
    // tested next. The ordered type keeps the keys in the order the save has them instead of
    // sorting them.
    const auto json = nlohmann::ordered_json::parse(plain, nullptr, false);
    if (json.is_discarded()) {
        err << saveFile.string() << ": the decrypted content is not JSON\n";
        return 1;
    }
    out << json.dump(2) << "\n";
    return 0;
}

int Encode(const fs::path& jsonFile, const fs::path& saveFile, bool overwrite, const std::string& passPhrase,
           std::ostream& out, std::ostream& err) {
    // Read with ReadWhole because the input is plain JSON, not a save line, so no line end is
    // stripped. The size limit for saves applies here too.
    const auto content = ReadWhole(jsonFile, err);
    if (!content)
        return 1;
    std::shared_ptr<PlayerSaveInfo> record;
    try {
        // What gets encrypted is this record written out again, not the text of the input file, so
        // the input's spacing and layout are not carried over.
        record = PlayerSaveInfo::FromJson(*content);
    } catch (const SaveFormatError& error) {
        err << jsonFile.string() << ": not a save record: " << error.what() << "\n";
        return 1;
    }
    std::error_code ignored;
    // If the existence test itself fails it yields false, and the write below is left to report
    // the trouble.
    if (!overwrite && fs::exists(saveFile, ignored)) {
        err << saveFile.string() << " exists; use --force to replace it\n";
        return 1;
    }
    // The result is an optional error, so a true value here means the write failed.
    if (auto error =
            AtomicFile::Write(saveFile, StringCipher::Encrypt(record->ToJson(), passPhrase) + "\n")) {
        err << *error << "\n";
        return 1;
    }
    out << "wrote " << saveFile.string() << " (state " << record->CurrentStateName() << ")\n";
    return 0;
}

// Prints the fields before validating, so a record that fails still shows what it contains;
// "valid" appears only after the last test.
int Check(const fs::path& saveFile, const std::string& passPhrase, std::ostream& out, std::ostream& err) {
    const auto record = ReadSaveRecord(saveFile, passPhrase, err);
    if (!record)
        return 1;
    out << "state: " << record->CurrentStateName() << " (event_id " << record->event_id << ")\n";
    out << "file_updated_time: " << record->file_updated_time << "\n";
    out << "btc: " << Amount(record->btc_coof, record->btc_magnitude) << "\n";
    out << "usd: " << Amount(record->usd_coof, record->usd_magnitude) << "\n";
    out << "investors: " << Amount(record->investors_coof, record->investors_magnitude) << "\n";
    out << "lifetime_btc: " << Amount(record->lifetime_btc_coof, record->lifetime_btc_magnitude) << "\n";
    out << "leaderboard_btc: " << Amount(record->leaderboard_btc_coof, record->leaderboard_btc_magnitude)
        << "\n";
    out << "miners: " << record->miners.size() << "\n";
    for (const auto& miner : record->miners)
        out << fmt::format("  {} active={} rigs={} level={} auto={}\n", miner->miner_type, miner->is_active,
                           miner->rig_count, miner->level, miner->is_auto);
    // A missing list and an empty one are different states of the record: the first prints
    // "absent", the second 0.
    out << "available_boosters: "
        << (record->available_boosters ? std::to_string(record->available_boosters->size())
                                       : std::string("absent"))
        << "\n";
    PlayerSaveInfo copy = *record;
    if (!SaveManager::ValidateInfo(copy, true)) {
        err << saveFile.string() << ": wrong player state (no Junkcoin line)\n";
        return 1;
    }
    out << "valid\n";
    return 0;
}

int Restore(const fs::path& keptCopy, const std::string& passPhrase, std::int64_t now, std::ostream& out,
            std::ostream& err) {
    // Works out from the copy's name which save it belongs to, trying the replaced suffix first
    // and the unreadable one next. A name that fits neither gives no target, and nothing is read
    // or changed.
    auto target = KeptCopies::Original(keptCopy, LocalSaveController::ReplacedSuffix);
    if (!target)
        target = KeptCopies::Original(keptCopy, LocalSaveController::UnreadableSuffix);
    if (!target) {
        err << keptCopy.string() << ": not a copy the game kept aside (<state>_saves.replaced, .replaced-N, "
            << ".unreadable or .unreadable-N)\n";
        return 1;
    }
    const auto record = ReadSaveRecord(keptCopy, passPhrase, err);
    if (!record)
        return 1;
    // The validator gets a copy because the record itself is written out below. Running it before
    // the current save is moved aside means a bad copy leaves that save where it is.
    PlayerSaveInfo check = *record;
    if (!SaveManager::ValidateInfo(check, true)) {
        err << keptCopy.string() << ": wrong player state (no Junkcoin line)\n";
        return 1;
    }
    std::error_code ignored;
    // With no save in place there is nothing to keep. Otherwise a failure to keep it ends the
    // command before the write, so the current save is not overwritten without a copy.
    if (fs::exists(*target, ignored)) {
        std::string error;
        const auto aside = KeptCopies::Keep(*target, LocalSaveController::ReplacedSuffix, error);
        if (!aside) {
            err << error << "\n";
            return 1;
        }
        out << "kept " << target->filename().string() << " as " << aside->string() << "\n";
    }
    // Only the record in memory is stamped; the kept copy on disk keeps its old time.
    record->file_updated_time = now;
    if (auto error = AtomicFile::Write(*target, StringCipher::Encrypt(record->ToJson(), passPhrase) + "\n")) {
        err << *error << "\n";
        return 1;
    }
    out << "restored " << keptCopy.string() << " as " << target->string() << " (state "
        << record->CurrentStateName() << ", stamped " << now
        << ": the next start prefers it to the server's copy)\n";
    return 0;
}

} // namespace idlerig::save_tool
