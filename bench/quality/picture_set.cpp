/*
 * Produces the benchmark's input pictures as files in one folder and lists them by name and path.
 * MakePictureSet works in three stages: it evaluates colour formulas through Draw and writes BMPs,
 * has ImageMagick make PNGs from its built-in pictures and from photographs, and copies two
 * photographs as they are. A picture that fails becomes an entry in the problems and the rest go
 * on. Noise comes from a fixed hash, so the drawn pictures do not depend on a random generator.
 * ReadPng and WritePng24 stand beside this path and use libpng's simplified interface.
 */
#include "quality/picture_set.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <span>

#include "quality/process.h"

namespace mirvolt_quality {

namespace {

constexpr double Pi = std::numbers::pi;

struct Colour {
  double r = 0, g = 0, b = 0;  // sRGB, 0 to 1
};

Colour Mix(Colour a, Colour b, double t) {
  // Callers pass factors outside 0 to 1, as PastelRadial does in its corners; clamping stops the
  // mix at an end colour.
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }

Rgb ToRgb(Colour c) {
  const auto channel = [](double v) {
    // Clamping comes before the cast because Scale can take a channel above 1, which would not fit
    // a byte.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return {channel(c.r), channel(c.g), channel(c.b)};
}

// The hue is in turns and wraps, so -0.25 means 0.75. f(5), f(3) and f(1) read one trapezoid at
// three offsets for red, green and blue; hue 0 at full saturation and value gives 1, 0, 0.
Colour Hsv(double h, double s, double v) {
  h = std::fmod(h, 1.0);
  if (h < 0) h += 1;
  const double k6 = h * 6;
  const auto f = [&](double n) {
    const double k = std::fmod(n + k6, 6.0);
    return v - v * s * std::clamp(std::min(k, 4 - k), 0.0, 1.0);
  };
  return {f(5), f(3), f(1)};
}

// Smooth value noise, 0 to 1, from a fixed hash.
double Hash(int x, int y, int seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates and overflowing products
  // still give a well-defined, repeatable hash.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / double(0xFFFFFF);
}

double Noise(double x, double y, int seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  // The curve 3f^2 - 2f^3 is flat at 0 and 1, so neighbouring cells join without a crease; 0.25
  // becomes 0.15625.
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double top = Hash(x0, y0, seed) + (Hash(x0 + 1, y0, seed) - Hash(x0, y0, seed)) * sx;
  const double bottom =
      Hash(x0, y0 + 1, seed) + (Hash(x0 + 1, y0 + 1, seed) - Hash(x0, y0 + 1, seed)) * sx;
  return top + (bottom - top) * sy;
}

double Fractal(double x, double y, int seed, int octaves) {
  double sum = 0, weight = 0, amplitude = 1;
  for (int o = 0; o < octaves; ++o) {
    // Each octave has its own seed, half the amplitude and twice the frequency of the one before.
    // Dividing by the weight, 1.875 for four octaves, brings the sum back to 0 to 1.
    sum += amplitude * Noise(x, y, seed + o);
    weight += amplitude;
    x *= 2;
    y *= 2;
    amplitude *= 0.5;
  }
  return sum / weight;
}

// Draws a picture from a function of the pixel centre (in pixels), taking
// `samples` x `samples` points per pixel for smooth edges.
Image Draw(int width, int height, int samples, const std::function<Colour(double, double)>& at) {
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Colour sum;
      for (int j = 0; j < samples; ++j)
        for (int i = 0; i < samples; ++i) {
          // Samples sit in the middle of sub-squares: two per side fall at 0.25 and 0.75, a single
          // one at the centre, 0.5.
          const Colour c = at(x + (i + 0.5) / samples, y + (j + 0.5) / samples);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
      image.at(x, y) = ToRgb(Scale(sum, 1.0 / (samples * samples)));
    }
  return image;
}

Colour Hex(uint32_t v) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// Hue across, from white at the top through full colour to black below.
Image HueSweep() {
  return Draw(320, 200, 1, [](double x, double y) {
    const double t = y / 200;
    const Colour full = Hsv(x / 320, 1, 1);
    return t < 0.5 ? Mix(Colour{1, 1, 1}, full, t * 2) : Scale(full, 1 - (t - 0.5) * 2);
  });
}

// A sky from deep blue to orange, a low sun, hills, and their reflection.
Image Sunset() {
  return Draw(320, 200, 2, [](double x, double y) {
    const double horizon = 130;
    const double hill = horizon - 18 - 14 * std::sin(x / 41) - 8 * std::sin(x / 17 + 1);
    const auto sky = [&](double yy) {
      const double t = yy / horizon;
      // Both ramps have 0xC8587A at t = 0.6, which is yy = 78, so no seam shows.
      Colour c = t < 0.6 ? Mix(Hex(0x1B2A6B), Hex(0xC8587A), t / 0.6)
                         : Mix(Hex(0xC8587A), Hex(0xFFB347), (t - 0.6) / 0.4);
      const double d = std::hypot(x - 210, yy - 105);
      if (d < 16) return Hex(0xFFF2B0);
      // The glow starts at 0.6 on the rim of the sun and falls to about 0.22 by 22 pixels further
      // out.
      return Mix(c, Hex(0xFFE08A), std::exp(-(d - 16) / 22) * 0.6);
    };
    if (y < hill) return sky(y);
    if (y < horizon) return Mix(Hex(0x2B1B3A), Hex(0x4A2A4A), (y - hill) / 30);
    // The water shows the sky, darker, rippled.
    const double mirrored = 2 * horizon - y + 3 * std::sin(y * 1.3 + x / 23);
    // Row 150 mirrors to about 110; a mirrored point below the crest shows the hill colour instead
    // of sky.
    return Scale(mirrored < hill ? sky(std::max(mirrored, 0.0)) : Hex(0x2B1B3A), 0.75);
  });
}

// Green textured hills under a cloudy sky, 4:3.
Image Landscape() {
  return Draw(400, 300, 1, [](double x, double y) {
    // The ridge lies between y = 120 and 200; noise read along the line y = 0 varies with x alone.
    const double ridge = 150 + 30 * std::sin(x / 60) + 20 * Fractal(x / 40, 0, 3, 4);
    if (y < ridge) {
      const double cloud = std::clamp((Fractal(x / 70, y / 35, 11, 5) - 0.45) * 3, 0.0, 1.0);
      return Mix(Mix(Hex(0x3A78C8), Hex(0xA8CDEB), y / ridge), Hex(0xF4F4F0), cloud);
    }
    const double texture = Fractal(x / 6, y / 6, 21, 4);
    const double depth = (y - ridge) / (300 - ridge);
    Colour grass = Mix(Hex(0x6C8F3A), Hex(0x2F5A1E), depth);
    // An ellipse 140 pixels wide and 44 high turns from grass to blue; the line after it still
    // varies its brightness with the same texture.
    if (std::hypot((x - 270) / 70, (y - 250) / 22) < 1)
      grass = Mix(Hex(0x2C5C8C), Hex(0x7FA8C8), texture);
    return Scale(grass, 0.75 + 0.5 * texture);
  });
}

// Flat shapes in flat colours with smooth edges, as drawn art is.
Image FlatArt() {
  return Draw(320, 200, 4, [](double x, double y) {
    // The first test that holds wins, so earlier shapes lie on top: at (200, 115) the blue
    // rectangle hides the triangle's tip.
    if (std::hypot(x - 90, y - 90) < 55) return Hex(0xD8262B);
    if (x > 170 && x < 280 && y > 30 && y < 120) return Hex(0x2340B0);
    // A triangle with its point up.
    if (y > 110 && y < 185 && std::abs(x - 200) < (y - 110) * 0.8) return Hex(0xF5D000);
    if (y > 160) return Hex(0x3C8C3C);
    return Hex(0x7FD4E8);
  });
}

// A grey ramp above, sixteen grey steps below.
Image GreyRamp() {
  return Draw(320, 200, 1, [](double x, double y) {
    // Steps are 20 pixels wide: x = 50 gives 2/15, grey 34, and the sixteenth gives 15/15, white.
    const double v = y < 100 ? x / 320 : std::floor(x / 20) / 15;
    return Colour{v, v, v};
  });
}

// The demo plasma of summed sines, through a smooth colour wheel.
Image SinePlasma() {
  return Draw(320, 200, 1, [](double x, double y) {
    const double v = std::sin(x / 16) + std::sin(y / 11) + std::sin((x + y) / 23) +
                     std::sin(std::hypot(x - 160, y - 100) / 9);
    // v lies within -4 to 4, so the hue covers at most one turn and the value stays between 0.15
    // and 0.95.
    return Hsv(v / 8 + 0.5, 0.8, 0.55 + 0.4 * std::sin(v));
  });
}

// A head and shoulders, shaded: skin tones, dark hair, a soft background; upright.
Image Portrait() {
  return Draw(240, 320, 2, [](double x, double y) {
    const double fx = (x - 120) / 62, fy = (y - 140) / 82;
    const double face = fx * fx + fy * fy;
    const Colour background = Mix(Hex(0x5E9C9A), Hex(0x23484A), y / 320);
    const double shoulders = 250 + std::pow(std::abs(x - 120) / 120, 2) * 40;
    if (face < 1) {
      // The hair is the upper rim of the face ellipse; the forehead, where face is 0.55 or less,
      // stays skin.
      if (fy < -0.45 && face > 0.55)
        return Mix(Hex(0x3B2314), Hex(0x1A0E08), Fractal(x / 3, y / 9, 5, 3));
      const double light = std::clamp(0.95 - 0.45 * (fx + 0.3) * (fx + 0.3) - 0.2 * fy, 0.35, 1.0);
      Colour skin = Scale(Hex(0xE8B894), light);
      // The absolute value folds the face in half, so one ellipse draws both eyes, about 24 pixels
      // either side of the middle.
      if (std::hypot(std::abs(fx) - 0.38, (fy + 0.12) * 2.2) < 0.14) skin = Hex(0x3A2A22);  // eyes
      if (std::hypot(fx * 1.5, (fy - 0.5) * 5) < 0.45)
        skin = Mix(skin, Hex(0xB04A4A), 0.7);  // mouth
      return skin;
    }
    // Face, shoulders and neck are tested in that order, so the neck shows only between the chin
    // and the shoulder line.
    if (y > shoulders)
      return Mix(Hex(0x8C2F39), Hex(0x4A141C), (x / 240) * 0.6 + (y - shoulders) / 200);
    if (std::abs(x - 120) < 26 && y > 200) return Scale(Hex(0xD9A683), 0.8);  // neck
    return background;
  });
}

// Colour bars at three quarters, a full-colour row and a grey row.
Image ColourBars() {
  static const uint32_t bars[] = {0xBFBFBF, 0xBFBF00, 0x00BFBF, 0x00BF00,
                                  0xBF00BF, 0xBF0000, 0x0000BF};
  return Draw(320, 200, 1, [](double x, double y) {
    // A bar is about 45.7 pixels wide; min keeps the index inside the seven entries should
    // rounding reach 7.
    const int bar = std::min(static_cast<int>(x / (320.0 / 7)), 6);
    if (y < 130) return Hex(bars[bar]);
    if (y < 150) return Hex(bars[6 - bar]);
    const double v = std::floor(x / 40) / 7;
    return Colour{v, v * 0.9, v * 0.8};
  });
}

// Lit balls over a floor fading into the distance.
Image Spheres() {
  struct Ball {
    double x, y, r;
    uint32_t colour;
  };
  static const Ball balls[] = {{70, 120, 45, 0xC03030},
                               {170, 105, 38, 0x3050C0},
                               {255, 125, 42, 0x40A040},
                               {130, 165, 22, 0xE0C040},
                               {225, 60, 20, 0xA050B0}};
  return Draw(320, 200, 2, [](double x, double y) {
    for (const Ball& b : balls) {
      const double dx = (x - b.x) / b.r, dy = (y - b.y) / b.r;
      const double d2 = dx * dx + dy * dy;
      // These discs do not overlap, so their order has no effect; if they did, the earlier entry
      // would lie in front.
      if (d2 >= 1) continue;
      // On a unit sphere the position is also the surface normal, so nz completes dx and dy to
      // length 1.
      const double nz = std::sqrt(1 - d2);
      // Light from the upper left, towards the viewer.
      const double lambert = std::max(0.0, -0.5 * dx - 0.55 * dy + 0.67 * nz);
      const double specular = std::pow(std::max(0.0, -0.3 * dx - 0.35 * dy + 0.89 * nz), 40);
      const Colour base = Hex(b.colour);
      return Mix(Scale(base, 0.12 + 0.88 * lambert), Colour{1, 1, 1}, specular);
    }
    if (y < 80) return Mix(Hex(0x202838), Hex(0x5A6478), y / 80);
    // Both floored terms are 0 or more down here, so the remainder is 0 or 1 and the mix factor
    // 0.2 or 0.8.
    const double checker = (static_cast<int>(std::floor(x / 32 + (y - 80) / 12)) +
                            static_cast<int>(std::floor((y - 80) / 16))) %
                           2;
    return Scale(Mix(Hex(0x8A7A66), Hex(0xC8B89E), checker * 0.6 + 0.2),
                 0.5 + 0.5 * (y - 80) / 120);
  });
}

// A tinted stone texture much larger than the panel.
Image BigTexture() {
  return Draw(1024, 640, 1, [](double x, double y) {
    const double v = Fractal(x / 48, y / 48, 31, 6);
    const double veins = std::abs(std::sin(x / 37 + 9 * Fractal(x / 90, y / 90, 41, 4)));
    // The eighth power thins the veins: a value of 0.1 gives 0.43, one of 0.5 just 0.004.
    return Mix(Mix(Hex(0x4A3A2E), Hex(0xC9B18E), v), Hex(0xE8E0D0), std::pow(1 - veins, 8));
  });
}

// Pastel rings, smaller than the panel, so that fitting grows it.
Image PastelRadial() {
  return Draw(160, 100, 1, [](double x, double y) {
    // The factor 1.6 fits the rings to the 160 x 100 shape. Corners reach d = 1.26, where Mix has
    // already stopped at the end colour.
    const double d = std::hypot(x - 80, (y - 50) * 1.6) / 90;
    return Mix(Hsv(d * 0.8 + 0.1, 0.35, 1.0), Hex(0x6A5A8A), d);
  });
}

struct Drawn {
  const char* name;
  Image (*draw)();
};

constexpr Drawn DrawnPictures[] = {
    {"hue_sweep", HueSweep},
    {"sunset", Sunset},
    {"landscape_400x300", Landscape},
    {"flat_art", FlatArt},
    {"grey_ramp", GreyRamp},
    {"sine_plasma", SinePlasma},
    {"portrait_240x320", Portrait},
    {"colour_bars", ColourBars},
    {"spheres", Spheres},
    {"stone_1024x640", BigTexture},
    {"pastel_160x100", PastelRadial},
};

// ImageMagick's pictures: the arguments between "convert" and the output.
struct Made {
  const char* name;
  std::vector<std::string> args;
};

std::vector<Made> MagickPictures(const std::string& photographs) {
  const std::vector<std::string> fill = {"-resize", "320x200^", "-gravity",
                                         "center",  "-extent",  "320x200"};
  // The "^" makes the picture cover 320 x 200 and -extent cuts out its centre: a 640 x 480 input
  // becomes 320 x 240 and loses 20 rows above and below.
  const auto filled = [&](std::string input) {
    std::vector<std::string> args = {std::move(input)};
    args.insert(args.end(), fill.begin(), fill.end());
    return args;
  };
  // The seed stands before plasma: because ImageMagick applies settings to what is read after
  // them; fixed seeds make those pictures repeatable.
  std::vector<Made> made = {
      {"wizard", filled("wizard:")},
      {"wizard_480x640", {"wizard:"}},
      {"rose", filled("rose:")},
      {"rose_70x46", {"rose:"}},
      {"logo", filled("logo:")},
      {"logo_640x480", {"logo:"}},
      {"netscape_216x144", {"netscape:"}},
      {"granite", {"-size", "320x200", "tile:granite:"}},
      {"plasma", {"-seed", "11", "-size", "320x200", "plasma:"}},
      {"plasma_steel_gold", {"-seed", "23", "-size", "320x200", "plasma:steelblue-gold"}},
      {"plasma_fractal", {"-seed", "5", "-size", "320x200", "plasma:fractal"}},
      {"gradient_navy_orange", {"-size", "320x200", "gradient:navy-orange"}},
      {"radial_yellow_green", {"-size", "320x200", "radial-gradient:yellow-darkgreen"}},
      {"hald_512x512", {"hald:8"}},
      {"wizard_muted",
       {"wizard:", "-resize", "320x200^", "-gravity", "center", "-extent", "320x200", "-modulate",
        "100,45"}},
  };
  if (!photographs.empty()) {
    const auto photo = [&](const char* file) { return photographs + "/" + file; };
    const std::vector<Made> photos = {
        {"photo_astronaut", filled(photo("astronaut.png"))},
        {"photo_astronaut_512x512", {photo("astronaut.png")}},
        {"photo_chelsea", filled(photo("chelsea.png"))},
        {"photo_coffee", filled(photo("coffee.png"))},
        {"photo_coffee_600x400", {photo("coffee.png")}},
        {"photo_motorcycle", filled(photo("motorcycle_left.png"))},
        {"photo_ihc", filled(photo("ihc.png"))},
    };
    made.insert(made.end(), photos.begin(), photos.end());
  }
  return made;
}

// Photographs kept as the JPEGs they are.
struct Copied {
  const char* name;
  const char* file;
};
constexpr Copied CopiedPhotographs[] = {
    {"photo_rocket_640x427", "rocket.jpg"},
    {"photo_retina_1411x1411", "retina.jpg"},
};

}  // namespace

std::string WriteBmp24(const Image& image, const std::string& path) {
  // Rows are padded to a multiple of four bytes: 70 pixels take 210 bytes and occupy 212.
  const size_t stride = (static_cast<size_t>(image.width) * 3 + 3) / 4 * 4;
  const size_t size = 54 + stride * static_cast<size_t>(image.height);
  std::vector<uint8_t> file(size, 0);
  const auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  // The file and info headers take 14 + 40 = 54 bytes; fields not set here stay 0, which for the
  // compression field means none.
  put(2, static_cast<uint32_t>(size), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(image.width), 4);
  put(22, static_cast<uint32_t>(image.height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < image.height; ++y) {
    // A positive height means rows from the bottom up, so picture row 0 goes last.
    uint8_t* row = file.data() + 54 + stride * static_cast<size_t>(image.height - 1 - y);
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.at(x, y);
      row[3 * x] = c.blue;
      row[3 * x + 1] = c.green;
      row[3 * x + 2] = c.red;
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Closing flushes, so a late write error shows in the stream state tested next.
  out.close();
  return out ? std::string() : path + ": " + std::strerror(errno);
}

std::string WritePng24(const Image& image, const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // Row stride 0 tells libpng that the rows are packed, which holds as Rgb is three bytes.
  if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) == 0)
    return path + ": " + png.message;
  return {};
}

// The picture is empty on failure; on success error keeps whatever it held, so clear it before the
// call.
Image ReadPng(const std::string& path, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    error = path + ": " + png.message;
    return {};
  }
  // Setting the format between the two calls makes libpng convert whatever the PNG holds to RGB;
  // black is the background for transparent pixels.
  png.format = PNG_FORMAT_RGB;
  Image image(static_cast<int>(png.width), static_cast<int>(png.height));
  png_color black{0, 0, 0};
  if (png_image_finish_read(&png, &black, image.pixels.data(), 0, nullptr) == 0) {
    error = path + ": " + png.message;
    return {};
  }
  return image;
}

PictureSet MakePictureSet(const std::string& folder, const std::string& photographs) {
  PictureSet set;
  for (const Drawn& drawn : DrawnPictures) {
    const std::string path = folder + "/" + drawn.name + ".bmp";
    if (const std::string error = WriteBmp24(drawn.draw(), path); !error.empty()) {
      set.problems.push_back(error);
      continue;
    }
    set.pictures.push_back({drawn.name, path});
  }
  std::vector<std::vector<std::string>> commands;
  const std::vector<Made> made = MagickPictures(photographs);
  for (const Made& m : made) {
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), m.args.begin(), m.args.end());
    // Plain 8-bit RGB, without the metadata that would make runs differ.
    args.insert(args.end(), {"-strip", "-define", "png:exclude-chunks=date,time",
                             "PNG24:" + folder + "/" + m.name + ".png"});
    commands.push_back(std::move(args));
  }
  const std::vector<ProcessResult> results = RunProcesses(commands, 4);
  // results[i] is matched to made[i] by position, so commands must hold one entry per picture in
  // the same order.
  for (size_t i = 0; i < made.size(); ++i) {
    if (results[i].status != 0) {
      set.problems.push_back(std::string(made[i].name) +
                             ": ImageMagick failed: " + results[i].output);
      continue;
    }
    set.pictures.push_back({made[i].name, folder + "/" + made[i].name + ".png"});
  }
  for (const Copied& copied :
       photographs.empty() ? std::span<const Copied>() : std::span(CopiedPhotographs)) {
    const std::string path = folder + "/" + copied.name + ".jpg";
    std::error_code error;
    // The error_code form reports a failure instead of throwing, and overwriting lets a second run
    // use the same folder.
    std::filesystem::copy_file(photographs + "/" + copied.file, path,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
      set.problems.push_back(path + ": " + error.message());
      continue;
    }
    set.pictures.push_back({copied.name, path});
  }
  return set;
}

}  // namespace mirvolt_quality
