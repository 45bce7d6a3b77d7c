#pragma once

// How a boot-loader generation takes a pass of 16-byte blocks: one write loop serves both, driven by this
// table.
struct BlockProtocol {
    // How one block goes on the wire.
    enum class Block {
        Raw,      // "Q", then the 16 bytes as they are
        SRecord,  // an S2 line of the 16 bytes, ended by CR
    };

    // The pass starts by telling the address ("A" and its three bytes, CR), which the loader has to confirm.
    bool setsAddress;
    // Sent (without CR, its answer ignored, 2000 ms) between buffers cleared before and after, to wake the
    // loader for the records; nullptr when there is none.
    const char* wakeCommand;
    // The pass is shown on the instrument's display ("Prog: Download", "Finished", "Failed").
    bool showsOnDisplay;
    Block block;
    // The pause after the last block, before what the loader said meanwhile is read.
    int settleMs;
    // Closes the pass (CR, 2000 ms); the loader must answer it. nullptr when there is none.
    const char* endRecord;

    static const BlockProtocol kGeneration1;
    static const BlockProtocol kGeneration2;
};

// Generation 1 takes S-record lines after "P" and closes with an end record; generation 2 takes raw blocks
// behind an address and shows its progress.
inline constexpr BlockProtocol BlockProtocol::kGeneration1{.setsAddress = false,
                                                           .wakeCommand = "P",
                                                           .showsOnDisplay = false,
                                                           .block = Block::SRecord,
                                                           .settleMs = 500,
                                                           .endRecord = "S9030000FC"};
inline constexpr BlockProtocol BlockProtocol::kGeneration2{.setsAddress = true,
                                                           .wakeCommand = nullptr,
                                                           .showsOnDisplay = true,
                                                           .block = Block::Raw,
                                                           .settleMs = 1000,
                                                           .endRecord = nullptr};
