// libFuzzer target: any bytes as a Commodore picture file, through the size
// probe, the four loaders and their renderers, as SHOW COMMODORE runs them.
//
// The first byte chooses the loader (bits 0 and 1) and whether the rest is
// the file as it stands (bit 2 clear) or is cut or padded to one of the
// sizes that loader accepts, chosen by the second byte, so that the
// accepted layouts are reached as often as the refused ones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "commodore/layouts.h"
#include "commodore/viewer_display.h"
#include "commodore/viewer_loaders.h"
#include "commodore/viewer_renderers.h"
#include "platform/graphics.h"
#include "state/app_state.h"

namespace {

using mirvolt::ViewerKind;

// Every size the loaders accept, by kind.
std::vector<size_t> AcceptedSizes(ViewerKind kind) {
  std::vector<size_t> sizes;
  // The probe looks only at the count and, for one size, the first two
  // bytes: a stand-in of the right count is enough to ask it.
  static const std::vector<uint8_t> stand_in(mirvolt::ProbeLimit);
  for (size_t n = 0; n <= mirvolt::ProbeLimit; ++n) {
    if (mirvolt::ProbeViewerFile(kind, std::span(stand_in).first(n)).accepted) sizes.push_back(n);
  }
  return sizes;
}

void StartViewer() {
  mirvolt::InitGraph(mirvolt::DisplayMode::Colour16);
  mirvolt::SetCommodorePalette();
  mirvolt::EnterViewer();
  mirvolt::App.ConvToPcFlag = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (StartViewer(), true);
  (void)started;
  static const std::vector<size_t> accepted[4] = {
      AcceptedSizes(ViewerKind::Koala), AcceptedSizes(ViewerKind::ArtStudio),
      AcceptedSizes(ViewerKind::Fli), AcceptedSizes(ViewerKind::Hires)};
  if (size < 2) return 0;
  const auto kind = static_cast<ViewerKind>(data[0] & 3);
  std::vector<uint8_t> file(data + 2, data + size);
  if (data[0] & 4) {
    const auto& sizes = accepted[static_cast<size_t>(kind)];
    file.resize(sizes[data[1] % sizes.size()], data[1]);
  }
  const std::span<const uint8_t> bytes(file);

  switch (kind) {
    case ViewerKind::Koala:
      if (mirvolt::LoadKoalaBytes(bytes)) mirvolt::RenderMulticolour();
      break;
    case ViewerKind::ArtStudio:
      if (mirvolt::LoadArtStudioBytes(bytes)) mirvolt::RenderMulticolour();
      break;
    case ViewerKind::Fli: {
      auto picture = std::make_unique<mirvolt::FliPicture>();
      if (mirvolt::LoadFliBytes(bytes, *picture)) mirvolt::RenderFli(*picture);
      break;
    }
    case ViewerKind::Hires: {
      auto bitmap = std::make_unique<mirvolt::HiresPicture>();
      if (mirvolt::LoadHiresBytes(bytes, *bitmap)) mirvolt::RenderHires(*bitmap);
      break;
    }
  }
  // Every colour a picture can show is a Commodore colour, and the frame is
  // still the viewer's.
  const auto frame = mirvolt::FrameMemory();
  if (frame.size() != 320u * 200u) std::abort();
  for (const uint8_t pixel : frame)
    if (pixel > 15) std::abort();
  return 0;
}
