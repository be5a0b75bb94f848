// Makes the client's shipped sounds and default pictures from nothing but
// arithmetic: short synthesized tones as 16-bit mono WAV files and simple
// silhouettes as JPEG files. Run through assets/make-assets.
//
//   make_assets OUTPUT_FOLDER

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Note {
    double start;    // seconds
    double length;   // seconds
    double freq;     // Hz
    double gain;     // 0..1
};

// A soft bell: a few harmonics under an exponential decay with a short attack.
double bell(double t, double length, double freq)
{
    if (t < 0 || t > length)
        return 0;
    const double attack = std::min(1.0, t / 0.008);
    const double release = std::min(1.0, (length - t) / 0.03);
    const double decay = std::exp(-3.2 * t / length);
    const double w = 2 * kPi * freq * t;
    return attack * release * decay * (0.70 * std::sin(w) + 0.20 * std::sin(2 * w) + 0.10 * std::sin(3 * w));
}

std::vector<int16_t> render(const std::vector<Note> &notes, double total)
{
    std::vector<double> mix(size_t(total * kRate), 0.0);
    for (const Note &n : notes) {
        const size_t from = size_t(n.start * kRate);
        const size_t to = std::min(mix.size(), size_t((n.start + n.length) * kRate));
        for (size_t i = from; i < to; ++i)
            mix[i] += n.gain * bell(double(i - from) / kRate, n.length, n.freq);
    }
    double peak = 1e-9;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = int16_t(std::lround(mix[i] / peak * 0.6 * 32767));
    return out;
}

void put32(std::string &s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}

void put16(std::string &s, uint16_t v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}

bool write_wav(const std::string &path, const std::vector<int16_t> &samples)
{
    std::string s = "RIFF";
    put32(s, uint32_t(36 + samples.size() * 2));
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1); // PCM
    put16(s, 1); // mono
    put32(s, kRate);
    put32(s, kRate * 2);
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, uint32_t(samples.size() * 2));
    for (int16_t v : samples)
        put16(s, uint16_t(v));
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    return std::fclose(f) == 0 && ok;
}

double hz(int semitones_from_a4)
{
    return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0);
}

// --- pictures ---

struct Rgb {
    double r, g, b;
};

using Shape = std::function<bool(double x, double y)>; // unit square, y down

// How a picture is stored. The shipped pictures are baseline RGB; the fuzz
// seeds take every form a decoder meets in the wild.
struct JpegForm {
    const char *suffix = "";
    bool progressive = false;
    bool grey = false;
    bool cmyk = false;
    int restart_rows = 0; // restart markers every n MCU rows; 0: none
    bool arithmetic = false;
};

std::vector<unsigned char> render_picture(int size, Rgb background, const std::vector<std::pair<Shape, Rgb>> &layers)
{
    constexpr int kSub = 4; // supersampling per axis
    std::vector<unsigned char> pixels(size_t(size) * size * 3);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Rgb acc{0, 0, 0};
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const double x = (px + (sx + 0.5) / kSub) / size;
                    const double y = (py + (sy + 0.5) / kSub) / size;
                    // A faint vertical gradient keeps the background alive.
                    Rgb c{background.r * (1.1 - 0.25 * y), background.g * (1.1 - 0.25 * y), background.b * (1.1 - 0.25 * y)};
                    for (const auto &[shape, colour] : layers) {
                        if (shape(x, y))
                            c = colour;
                    }
                    acc.r += c.r;
                    acc.g += c.g;
                    acc.b += c.b;
                }
            }
            unsigned char *p = &pixels[size_t(py * size + px) * 3];
            const double n = kSub * kSub;
            p[0] = (unsigned char)std::clamp(std::lround(acc.r / n), 0L, 255L);
            p[1] = (unsigned char)std::clamp(std::lround(acc.g / n), 0L, 255L);
            p[2] = (unsigned char)std::clamp(std::lround(acc.b / n), 0L, 255L);
        }
    }
    return pixels;
}

bool write_jpeg(const std::string &path, const std::vector<unsigned char> &rgb, int size, const JpegForm &form)
{
    const int components = form.grey ? 1 : form.cmyk ? 4 : 3;
    std::vector<unsigned char> pixels(size_t(size) * size * components);
    for (size_t i = 0; i < size_t(size) * size; ++i) {
        const unsigned char r = rgb[i * 3], g = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
        if (form.grey) {
            pixels[i] = (unsigned char)((r * 299 + g * 587 + b * 114) / 1000);
        } else if (form.cmyk) {
            // Inverted CMYK as Adobe writes it, without black ink: the stored
            // cyan, magenta and yellow are the red, green and blue.
            pixels[i * 4] = r;
            pixels[i * 4 + 1] = g;
            pixels[i * 4 + 2] = b;
            pixels[i * 4 + 3] = 255;
        } else {
            pixels[i * 3] = r;
            pixels[i * 3 + 1] = g;
            pixels[i * 3 + 2] = b;
        }
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(size);
    info.image_height = JDIMENSION(size);
    info.input_components = components;
    info.in_color_space = form.grey ? JCS_GRAYSCALE : form.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 88, TRUE);
    if (form.progressive)
        jpeg_simple_progression(&info);
    info.restart_in_rows = form.restart_rows;
    info.arith_code = form.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &pixels[size_t(info.next_scanline) * size_t(size) * size_t(components)];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(f) == 0;
}

bool write_picture(const std::string &path, Rgb background, const std::vector<std::pair<Shape, Rgb>> &layers)
{
    constexpr int kSize = 128;
    return write_jpeg(path, render_picture(kSize, background, layers), kSize, JpegForm{});
}

bool in_ellipse(double x, double y, double cx, double cy, double rx, double ry)
{
    const double dx = (x - cx) / rx;
    const double dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// A person: a round head over rounded shoulders.
bool person(double x, double y)
{
    if (in_ellipse(x, y, 0.5, 0.38, 0.17, 0.19))
        return true;
    return y > 0.60 && in_ellipse(x, y, 0.5, 1.02, 0.38, 0.42);
}

// A heart of the given size around (cx, cy).
bool heart(double x, double y, double cx, double cy, double size)
{
    const double u = (x - cx) / size;
    const double v = -(y - cy) / size;
    const double a = u * u + v * v - 1;
    return a * a * a - u * u * v * v * v <= 0;
}

bool ring(double x, double y, double cx, double cy, double r, double width)
{
    const double d = std::hypot(x - cx, y - cy);
    return d <= r && d >= r - width;
}

struct Picture {
    const char *name;
    Rgb background;
    std::vector<std::pair<Shape, Rgb>> layers;
};

// The default pictures: drawn here, nothing copied.
std::vector<Picture> default_pictures()
{
    std::vector<Picture> pictures;
    const Rgb dark{40, 44, 52};
    const Rgb person_grey{150, 158, 170};
    const Rgb heart_red{205, 40, 60};
    const Rgb dim{78, 82, 92};
    // dpa: a player without an avatar file.
    pictures.push_back({"dpa.jpg", dark, {{person, person_grey}}});
    // dla: a lover without an avatar file: the person with a heart.
    pictures.push_back({"dla.jpg", dark,
                        {{person, person_grey},
                         {[](double x, double y) { return heart(x, y, 0.78, 0.24, 0.13); }, heart_red}}});
    // dnpa: no player here: an empty place, the outline of a person.
    pictures.push_back({"dnpa.jpg", {22, 24, 28},
                        {{[](double x, double y) {
                              const bool outer = person(x, y);
                              const bool inner = in_ellipse(x, y, 0.5, 0.38, 0.145, 0.165) ||
                                                 (y > 0.625 && in_ellipse(x, y, 0.5, 1.04, 0.35, 0.39));
                              return outer && !inner;
                          },
                          dim}}});
    // dnla: no lover: an empty heart in a ring.
    pictures.push_back({"dnla.jpg", {22, 24, 28},
                        {{[](double x, double y) { return ring(x, y, 0.5, 0.5, 0.40, 0.03); }, dim},
                         {[](double x, double y) {
                              return heart(x, y, 0.5, 0.5, 0.24) && !heart(x, y, 0.5, 0.505, 0.20);
                          },
                          {140, 60, 70}}}});
    return pictures;
}

// Every picture in every form a decoder must handle, small, as the seeds of
// the JPEG fuzz target.
bool write_fuzz_seeds(const std::string &out)
{
    const JpegForm forms[] = {
        {"baseline"},
        {"progressive", true},
        {"grey", false, true},
        {"cmyk", false, false, true},
        {"restart", false, false, false, 1},
        {"progressive-restart", true, false, false, 2},
        {"grey-progressive", true, true},
        {"arithmetic", false, false, false, 0, true},
    };
    constexpr int kSize = 40;
    bool ok = true;
    for (const Picture &p : default_pictures()) {
        const std::vector<unsigned char> rgb = render_picture(kSize, p.background, p.layers);
        const std::string stem = std::string(p.name).substr(0, std::string(p.name).find('.'));
        for (const JpegForm &form : forms)
            ok &= write_jpeg(out + stem + "-" + form.suffix + ".jpg", rgb, kSize, form);
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::string(argv[1]) == "--fuzz-seeds") {
        if (write_fuzz_seeds(std::string(argv[2]) + "/"))
            return 0;
        std::fprintf(stderr, "make_assets: could not write the seeds into %s\n", argv[2]);
        return 1;
    }
    const std::string out = argc > 1 ? std::string(argv[1]) + "/" : std::string("./");
    bool ok = true;

    // Event sounds loop until the next event replaces them, so each is a
    // short phrase followed by a rest.
    ok &= write_wav(out + "before_game.wav",
                    render({{0.00, 0.45, hz(-9), 1}, {0.18, 0.45, hz(-5), 1}, {0.36, 0.9, hz(-2), 1}}, 2.6));
    ok &= write_wav(out + "round_start.wav", render({{0.00, 0.16, hz(7), 1}, {0.20, 0.30, hz(7), 1}}, 2.0));
    ok &= write_wav(out + "after_bets_confirmed.wav", render({{0.00, 0.10, hz(14), 0.6}, {0.08, 0.60, hz(10), 1}}, 2.4));
    ok &= write_wav(out + "round_stop.wav", render({{0.00, 0.30, hz(5), 1}, {0.22, 0.55, hz(-2), 1}}, 2.2));
    ok &= write_wav(out + "win_on_round", render({{0.00, 0.20, hz(3), 1},
                                                   {0.14, 0.20, hz(7), 1},
                                                   {0.28, 0.20, hz(10), 1},
                                                   {0.42, 0.90, hz(15), 1},
                                                   {0.42, 0.90, hz(10), 0.5}},
                                                  2.2));
    ok &= write_wav(out + "after_game.wav",
                    render({{0.00, 0.60, hz(3), 1}, {0.40, 0.60, hz(-2), 1}, {0.80, 1.20, hz(-9), 1}}, 3.4));
    // The background loop: a slow minor arpeggio that ends where it began.
    {
        std::vector<Note> notes;
        const int pattern[] = {-21, -14, -9, -5, -9, -14, -21 + 3, -14 + 3, -9 + 3, -5 + 3, -9 + 3, -14 + 3};
        for (int i = 0; i < 12; ++i)
            notes.push_back({i * 0.4, 0.75, hz(pattern[i]), 0.8});
        ok &= write_wav(out + "background.wav", render(notes, 12 * 0.4 + 0.01));
    }

    for (const Picture &p : default_pictures())
        ok &= write_picture(out + p.name, p.background, p.layers);
    if (!ok) {
        std::fprintf(stderr, "make_assets: could not write into %s\n", out.c_str());
        return 1;
    }
    return 0;
}
