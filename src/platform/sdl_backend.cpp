#include "platform/sdl_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <vector>

#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/sdl_ends.h"
#include "platform/sdl_keys.h"
#include "platform/sdl_view.h"

namespace mirvolt {
namespace {

// While the program only polls (a long drawing that checks for a key now and
// then), frames are shown at most this often, so that polling stays cheap.
// A wait that may sleep always shows what changed first.
constexpr int64_t PollFrameMs = 16;

// The program reads the left button as a state, between other work. A click
// whose press and release arrive together (a quick tap, a touchpad, a
// synthetic click) would go by unseen, so every change of the button waits
// in a queue until the program has read the state before it, and a release
// also until the press has been down this long; a hand's click lasts longer
// anyway.
constexpr int64_t MinPressMs = 50;
// Room for this many events waiting behind a button change; beyond it the
// oldest moves are dropped, never a key or a button change.
constexpr size_t InputQueueLimit = 256;

class SdlBackend final : public Backend {
 public:
  SdlBackend(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  int64_t NowMs() override { return static_cast<int64_t>(SDL_GetTicks64()); }
  void WaitForInput(int64_t deadline_ms) override;
  void PointerMoved(int x, int y) override;

 private:
  bool NeedsFrame() const;
  void Present();
  // Shows or hides the system pointer as the program's pointer is, and
  // gives it the size of the screen's pixels in the window.
  void UpdateCursor();
  void ConvertScreen();
  bool EnsureTexture(int width, int height);
  // Takes one event: keys and pointer events into the input queue, the
  // window's own events at once. Sets given_ when the program has something
  // new.
  void TakeEvent(const SDL_Event& event);
  ScreenPoint ToScreen(int window_x, int window_y) const;
  void QueueMouse(int window_x, int window_y, bool left_down);
  void QueueKeyCodes(std::vector<uint8_t> codes);
  struct InputEvent;
  void Enqueue(InputEvent event);
  // Gives the program the queued events in their order, as far as each may
  // be given; `waiting` when the program waits for input, not only polls.
  // Returns when the next one may be given (NoDeadline: not by time, or
  // nothing queued).
  int64_t DeliverInput(bool waiting);
  static void DeliverKeyCodes(const std::vector<uint8_t>& codes);
  // F11 and Alt-Enter belong to the window, not to the program: they switch
  // between the window and the whole screen, where the picture area is the
  // largest 4:3 rectangle that fits, with crisp pixels as always.
  static bool IsFullScreenKey(const SDL_Keysym& key);
  void ToggleFullScreen();

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;

  // The screen in 32-bit colour, converted again only when it changed.
  std::vector<uint32_t> frame_;
  uint64_t frame_generation_ = 0;
  bool frame_valid_ = false;

  uint64_t shown_generation_ = 0;  // the screen the last frame showed
  bool window_dirty_ = true;  // exposed, resized, or never drawn
  // The window's size before full screen, given back when it ends.
  int windowed_width_ = 0, windowed_height_ = 0;
  int64_t last_frame_ms_ = INT64_MIN / 2;
  bool reported_failure_ = false;

  // Keys and pointer events in the order they happened, positions in screen
  // pixels, not yet given to the program. The program reads the keyboard
  // and the button one after the other, a wait for a key or a click looks
  // at the keyboard first, and a wait for the button to go up takes in a
  // press it finds. Were events that came together given together, a key
  // typed after a click would be taken first, and a click would be taken in
  // by the wait for the release of the button before it, or by a key's.
  // So each waits for the program to be done with what came before it:
  // anything behind a change of the button until the program has read it,
  // and a press until every key before it has been taken and the program
  // waits for input again, as it does only when it has nothing left to do.
  struct InputEvent {
    bool is_key = false;
    std::vector<uint8_t> codes;  // a key's buffer codes
    int x = 0;                   // a pointer event's position and button
    int y = 0;
    bool left_down = false;
  };
  std::deque<InputEvent> input_queue_;
  bool given_down_ = false;   // the button state the program was given
  bool queued_down_ = false;  // the state after every queued event
  int64_t press_ms_ = 0;      // when the program was given the last press
  bool given_ = false;        // the last event taken gave the program something
  KeyTranslator keys_;

  SDL_Cursor* cursor_ = nullptr;
  int cursor_scale_ = 0;
  bool cursor_shown_ = false;
};

SdlBackend::~SdlBackend() {
  if (cursor_) SDL_FreeCursor(cursor_);
  if (texture_) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlBackend::NeedsFrame() const {
  return window_dirty_ || Screen().generation != shown_generation_;
}

void SdlBackend::UpdateCursor() {
  int window_width = 0, window_height = 0;
  SDL_GetWindowSize(window_, &window_width, &window_height);
  const int scale = std::max(1, PictureArea(window_width, window_height).width / 640);
  if (scale != cursor_scale_) {
    std::vector<uint32_t> image = PointerImage(scale);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        image.data(), PointerWidth * scale, PointerHeight * scale, 32,
        PointerWidth * scale * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888);
    // The arrow's tip is its top left pixel.
    SDL_Cursor* cursor = surface ? SDL_CreateColorCursor(surface, 0, 0) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (cursor) {
      SDL_SetCursor(cursor);
      if (cursor_) SDL_FreeCursor(cursor_);
      cursor_ = cursor;
    }
    // Without a colour cursor the system's own arrow stands in.
    cursor_scale_ = scale;
  }
  if (MouseVisible() != cursor_shown_) {
    cursor_shown_ = MouseVisible();
    SDL_ShowCursor(cursor_shown_ ? SDL_ENABLE : SDL_DISABLE);
  }
}

void SdlBackend::ConvertScreen() {
  const Framebuffer& screen = Screen();
  // One lookup per colour number, so that the frame costs one table read a
  // pixel, whatever the attribute map and colour table hold.
  std::array<uint32_t, 256> colours{};
  for (int pixel = 0; pixel < 256; ++pixel) {
    const auto rgb = ShownColour(screen, static_cast<uint8_t>(pixel));
    colours[static_cast<size_t>(pixel)] =
        0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]};
  }
  frame_.resize(screen.pixels.size());
  std::transform(screen.pixels.begin(), screen.pixels.end(), frame_.begin(),
                 [&colours](uint8_t pixel) { return colours[pixel]; });
  frame_generation_ = screen.generation;
  frame_valid_ = true;
}

bool SdlBackend::EnsureTexture(int width, int height) {
  if (texture_ && texture_width_ == width && texture_height_ == height) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  if (!texture_) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  texture_width_ = width;
  texture_height_ = height;
  return true;
}

void SdlBackend::Present() {
  const Framebuffer& screen = Screen();
  if (!frame_valid_ || frame_generation_ != screen.generation) ConvertScreen();
  const int width = screen.width, height = screen.height;

  void* pixels = nullptr;
  int pitch_bytes = 0;
  if (!EnsureTexture(width, height) ||
      SDL_LockTexture(texture_, nullptr, &pixels, &pitch_bytes) != 0) {
    if (!reported_failure_)
      std::cerr << "mirvolt: cannot show the screen: " << SDL_GetError() << '\n';
    reported_failure_ = true;
    return;
  }
  auto* target = static_cast<uint32_t*>(pixels);
  const int pitch = pitch_bytes / static_cast<int>(sizeof(uint32_t));
  for (int y = 0; y < height; ++y)
    std::memcpy(target + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                frame_.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                static_cast<size_t>(width) * sizeof(uint32_t));
  SDL_UnlockTexture(texture_);

  int output_width = 0, output_height = 0;
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  const ViewRect area = PictureArea(output_width, output_height);
  const SDL_Rect target_rect{area.x, area.y, area.width, area.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target_rect);
  SDL_RenderPresent(renderer_);

  shown_generation_ = screen.generation;
  window_dirty_ = false;
}

ScreenPoint SdlBackend::ToScreen(int window_x, int window_y) const {
  int window_width = 0, window_height = 0;
  SDL_GetWindowSize(window_, &window_width, &window_height);
  const Framebuffer& screen = Screen();
  return WindowToScreen(window_x, window_y, PictureArea(window_width, window_height), screen.width,
                        screen.height);
}

void SdlBackend::Enqueue(InputEvent event) {
  if (input_queue_.size() >= InputQueueLimit) {
    // Drop the oldest move; a key or a button change always stays.
    bool before = given_down_;
    for (auto it = input_queue_.begin(); it != input_queue_.end(); ++it) {
      if (it->is_key) continue;
      if (it->left_down == before) {
        input_queue_.erase(it);
        break;
      }
      before = it->left_down;
    }
  }
  input_queue_.push_back(std::move(event));
}

void SdlBackend::QueueMouse(int window_x, int window_y, bool left_down) {
  const ScreenPoint at = ToScreen(window_x, window_y);
  InputEvent event;
  event.x = at.x;
  event.y = at.y;
  event.left_down = left_down;
  Enqueue(std::move(event));
  queued_down_ = left_down;
}

void SdlBackend::QueueKeyCodes(std::vector<uint8_t> codes) {
  if (codes.empty()) return;
  InputEvent event;
  event.is_key = true;
  event.codes = std::move(codes);
  Enqueue(std::move(event));
}

int64_t SdlBackend::DeliverInput(bool waiting) {
  while (!input_queue_.empty()) {
    // Nothing is given behind a change of the button until the program has
    // seen it: not a key, and not a move, which would shift the place where
    // the program finds the button went down or up.
    if (!MouseButtonSeen()) return NoDeadline;
    InputEvent& next = input_queue_.front();
    if (next.is_key) {
      DeliverKeyCodes(next.codes);
    } else if (next.left_down != given_down_) {
      // A press waits until the program has taken the keys before it and
      // waits for input; a release until the press has lasted MinPressMs.
      if (next.left_down && (!waiting || !KeyBufferEmpty())) return NoDeadline;
      if (!next.left_down && NowMs() - press_ms_ < MinPressMs) return press_ms_ + MinPressMs;
      given_down_ = next.left_down;
      if (given_down_) press_ms_ = NowMs();
      FeedMouse(next.x, next.y, given_down_);
    } else {
      FeedMouse(next.x, next.y, given_down_);
    }
    input_queue_.pop_front();
    given_ = true;
  }
  return NoDeadline;
}

void SdlBackend::DeliverKeyCodes(const std::vector<uint8_t>& codes) {
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == 0 && i + 1 < codes.size()) {
      PushExtendedKey(codes[++i]);
    } else {
      PushKeyCodes(codes[i]);
    }
  }
}

bool SdlBackend::IsFullScreenKey(const SDL_Keysym& key) {
  if (key.sym == SDLK_F11) return (key.mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_ALT)) == 0;
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  return enter && (key.mod & KMOD_ALT) != 0 && (key.mod & (KMOD_CTRL | KMOD_SHIFT)) == 0;
}

void SdlBackend::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!full) SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
  const int result = SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Without a window manager the window never took the screen's size, but
  // SDL took it as given and keeps it when full screen ends, drawing the
  // screen larger than the window: the size it had is asked for again.
  if (full && result == 0) SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
  if (result != 0 && !reported_failure_) {
    std::cerr << "mirvolt: cannot switch to full screen: " << SDL_GetError() << '\n';
    reported_failure_ = true;
  }
  window_dirty_ = true;
  given_ = true;
}

void SdlBackend::TakeEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestQuit();
      given_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          RequestQuit();
          given_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The release may go to another window: let go of the button here
          // so that the program does not wait for it.
          if (queued_down_) {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            QueueMouse(x, y, false);
          }
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          window_dirty_ = true;
          given_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      if (IsFullScreenKey(event.key.keysym)) {
        if (event.key.repeat == 0) ToggleFullScreen();
        break;
      }
      QueueKeyCodes(keys_.KeyDown(event.key.keysym));
      break;
    case SDL_TEXTINPUT:
      // One entry a character, so that each is a key of its own.
      for (const uint8_t code : keys_.TextInput(event.text.text)) QueueKeyCodes({code});
      break;
    case SDL_DROPFILE:
      if (event.drop.file) {
        PushDroppedFile(event.drop.file);
        SDL_free(event.drop.file);
        given_ = true;
      }
      break;
    case SDL_MOUSEMOTION:
      QueueMouse(event.motion.x, event.motion.y, queued_down_);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT)
        QueueMouse(event.button.x, event.button.y, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    default:
      break;
  }
}

void SdlBackend::WaitForInput(int64_t deadline_ms) {
  const int64_t now_ms = NowMs();
  const bool may_sleep = deadline_ms < 0 || deadline_ms > now_ms;

  // The pointer is the system's own cursor: moving it costs no frame.
  if (NeedsFrame() && (may_sleep || now_ms - last_frame_ms_ >= PollFrameMs)) {
    Present();
    last_frame_ms_ = now_ms;
  }
  UpdateCursor();

  // Takes everything waiting; returns once the program has something new,
  // or sleeps on the event queue until an event, the deadline or the time
  // a held button change may be given, whichever comes first.
  given_ = false;
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) TakeEvent(event);
    const int64_t mouse_due_ms = DeliverInput(may_sleep);
    if (given_ || !may_sleep) return;
    int64_t wake_ms = deadline_ms;
    if (mouse_due_ms >= 0 && (wake_ms < 0 || mouse_due_ms < wake_ms)) wake_ms = mouse_due_ms;
    int got_event = 0;
    if (wake_ms < 0) {
      got_event = SDL_WaitEvent(&event);
      if (!got_event) {
        // The queue failed; pause a little rather than spin on the error.
        SDL_Delay(10);
        return;
      }
    } else {
      const int64_t remaining_ms = wake_ms - NowMs();
      if (remaining_ms > 0)
        got_event = SDL_WaitEventTimeout(
            &event, static_cast<int>(std::min<int64_t>(remaining_ms, INT_MAX)));
    }
    if (got_event) TakeEvent(event);
    if (deadline_ms >= 0 && NowMs() >= deadline_ms) {
      DeliverInput(may_sleep);
      return;
    }
  }
}

void SdlBackend::PointerMoved(int x, int y) {
  if (SDL_GetMouseFocus() != window_) return;
  int window_width = 0, window_height = 0;
  SDL_GetWindowSize(window_, &window_width, &window_height);
  const Framebuffer& screen = Screen();
  const ScreenPoint at =
      ScreenToWindow(x, y, PictureArea(window_width, window_height), screen.width, screen.height);
  SDL_WarpMouseInWindow(window_, at.x, at.y);
}

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(std::string& error) {
  // A picture tool, not a game: let the screen saver run and keep the
  // desktop's compositor; never wait for the monitor's refresh.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // SDL's own software renderer: the screen changes only when the program
  // draws, and one scaled copy of it costs little. An accelerated renderer
  // without a graphics card (a virtual machine, a remote or virtual X
  // server) is a software OpenGL that holds about 110 MB and 30 threads;
  // this one holds under 20 MB and no thread, and scales with crisp pixels
  // all the same. The window's own surface is drawn to directly, not through
  // a hidden OpenGL texture.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Only drivers that show a window: left to itself SDL would fall back to
  // an invisible offscreen display when there is none. Wayland is tried only
  // where a compositor could be found, since its library complains on
  // stderr otherwise. A driver the user names in SDL_VIDEODRIVER still wins.
  std::string drivers = "x11";
  if (std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR")) drivers += ",wayland";
  drivers += ",KMSDRM";
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display (") + SDL_GetError() + ")";
    return nullptr;
  }
  ForwardEndSignals();
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
    HandleLostDisplay();
  int scale = DefaultWindowScale;
  if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = WindowScale(usable.w, usable.h);
  SDL_Window* window = SDL_CreateWindow("MIRVOLT", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        640 * scale, 480 * scale, SDL_WINDOW_RESIZABLE);
  if (!window) {
    error = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  // Hidden until the program shows its pointer; then the program's arrow is
  // the system's cursor over the window (see UpdateCursor).
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  return std::make_unique<SdlBackend>(window, renderer);
}

}  // namespace mirvolt
