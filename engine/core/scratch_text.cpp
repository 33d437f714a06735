#include "engine/core/scratch_text.h"

namespace engine {
namespace {

// Shared with the blocks that use it, so that installing a new one under an open block is safe.
thread_local std::shared_ptr<ScratchText::Scratch> threadScratch;

}  // namespace

ScratchText::ScratchText() {
  if (!threadScratch) threadScratch = std::make_shared<Scratch>();
  scratch_ = threadScratch->inUse ? std::make_shared<Scratch>() : threadScratch;
  scratch_->inUse = true;
}

ScratchText::~ScratchText() {
  scratch_->buffer.clear();
  scratch_->inUse = false;
}

void ScratchText::InstallScratch() {
  threadScratch = std::make_shared<Scratch>();
}

}  // namespace engine
