#include "overwrites.h"

#include <ctype.h>

#include "file_identity.h"
#include "output.h"
#include "path_parts.h"
#include "quote.h"

namespace {

bool programName(const std::string& path) {
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char& c : ext) c = (char)tolower((unsigned char)c);
    return ext == ".ch8" || ext == ".sc8";
}

std::string named(const OutputFile& output) {
    return std::string("the ") + output.what + " " + quotedName(output.path);
}

// The game folder of the card that would hold a file made at `id`, or null.
const GameFolder* folderMadeIn(const FileIdentity& id, const CardContents& card) {
    if (id.exists || !id.placed) return nullptr;
    for (const GameFolder& folder : card.folders) {
        if (folder.error == 0 && folder.identity.device == id.folderDevice && folder.identity.inode == id.folderInode)
            return &folder;
    }
    return nullptr;
}

// The game folder of the card whose place a file made at `id` would take
// (CHIP8/ or SCHIP/ not there yet), or "".
std::string gameFolderPlace(const FileIdentity& id, const CardContents& card) {
    if (id.exists || !id.placed || !card.identity.exists || card.identity.device != id.folderDevice ||
        card.identity.inode != id.folderInode)
        return "";
    std::string name = nameOf(id.resolved);
    return name == "CHIP8" || name == "SCHIP" ? name : "";
}

}  // namespace

bool checkOverwrites(const std::vector<OutputFile>& outputs, const RunInputs& inputs, std::string& error) {
    FileIdentity program, script;
    if (!inputs.program.empty()) program = identify(inputs.program);
    if (!inputs.script.empty()) script = identify(inputs.script);
    std::vector<FileIdentity> seen;
    for (size_t i = 0; i < outputs.size(); i++) {
        const OutputFile& out = outputs[i];
        FileIdentity id = identify(out.path);
        seen.push_back(id);
        // A stream or a folder: nothing in it is overwritten (a folder is
        // refused as an output later).
        if (id.exists && !id.regular) continue;
        auto refuse = [&](const std::string& why) {
            error = named(out) + " " + why;
            return false;
        };
        if (program.regular && sameFile(id, program))
            return refuse("would overwrite the program " + quotedName(inputs.program));
        if (script.regular && sameFile(id, script))
            return refuse("would overwrite the script " + quotedName(inputs.script));
        if (inputs.contents) {
            for (const GameFolder& folder : inputs.contents->folders)
                for (const auto& [name, file] : folder.files)
                    if (sameFile(id, file))
                        return refuse("would overwrite the game " + quotedName(name) + " of the card " +
                                      quotedName(inputs.card));
            if (const GameFolder* folder = folderMadeIn(id, *inputs.contents))
                return refuse("would become a game in " + folder->name + "/ of the card " + quotedName(inputs.card));
            std::string place = gameFolderPlace(id, *inputs.contents);
            if (!place.empty())
                return refuse("would take the place of " + place + "/ of the card " + quotedName(inputs.card));
        }
        // Outputs written through descriptors the run was given share them,
        // as they share a pipe.
        bool descriptor = namedDescriptor(out.path) >= 0;
        for (size_t j = 0; j < i; j++)
            if (sameFile(id, seen[j]) && !(descriptor && namedDescriptor(outputs[j].path) >= 0))
                return refuse("is the same file as " + named(outputs[j]));
        if (id.exists && programName(out.path))
            return refuse("would overwrite a program file (its name ends in " + out.path.substr(out.path.size() - 4) +
                          "); name another file");
    }
    return true;
}
