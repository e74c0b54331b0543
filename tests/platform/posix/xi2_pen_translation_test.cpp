// XInput2 tablet input as PointerEvents, from recorded device descriptions and events: the
// pens found by their valuator labels, the eraser end, pressure and tilt normalised as on
// Windows, ranges out of order or exceeded, and a pen that goes away in the middle of a stroke.
#include "platform/posix/xi2_pen_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

// Tilts are written in degrees in the tables below and compared in radians, so a wanted tilt of 30
// becomes about 0.5236.
constexpr float kRad = 3.1415927f / 180.0f;

// `number` is the valuator number that events carry, and it need not follow the usual axis order.
// `min` and `max` pass through unsorted, so a range given upside down reaches the translator as
// such.
XiAxisInfo Axis(const char* label, int number, double min, double max) { return {label, number, min, max}; }

// Builds an enabled slave pointer, the kind that can count as a pen. A device that must differ is
// changed through `d.back()` right after it is pushed.
XiDeviceInfo Device(int id, const char* name, std::vector<XiAxisInfo> axes) {
  XiDeviceInfo d;
  d.id = id;
  d.name = name;
  d.slavePointer = true;
  d.axes = std::move(axes);
  return d;
}

// The devices an X server lists with both tablet drivers and some odd ones.
std::vector<XiDeviceInfo> RecordedDevices() {
  // Stylus and eraser get the same axes from one lambda, so nothing but the device name can tell
  // the two ends apart.
  const auto wacomAxes = [] {
    return std::vector<XiAxisInfo>{Axis("Abs X", 0, 0, 44800), Axis("Abs Y", 1, 0, 29600),
                                   Axis("Abs Pressure", 2, 0, 65536), Axis("Abs Tilt X", 3, -64, 63),
                                   Axis("Abs Tilt Y", 4, -64, 63), Axis("Abs Wheel", 5, -900, 899)};
  };
  std::vector<XiDeviceInfo> d;
  d.push_back(Device(2, "Virtual core pointer", {Axis("Rel X", 0, -1, -1), Axis("Rel Y", 1, -1, -1)}));
  // This has to follow its own push directly, since `back()` is whichever device was added last.
  d.back().slavePointer = false;
  d.push_back(Device(9, "Logitech USB Optical Mouse", {Axis("Rel X", 0, -1, -1), Axis("Rel Y", 1, -1, -1)}));
  // Wacom-style: stylus and eraser are separate devices, the pad has no pressure.
  d.push_back(Device(12, "Wacom Intuos Pro M Pen stylus", wacomAxes()));
  d.push_back(Device(13, "Wacom Intuos Pro M Pen eraser", wacomAxes()));
  d.push_back(Device(14, "Wacom Intuos Pro M Pad pad", {Axis("Abs X", 0, 0, 1), Axis("Abs Y", 1, 0, 1)}));
  // libinput-style: one device per tool, tilt over -64..64, axes out of the usual order.
  d.push_back(Device(20, "HUION Huion Tablet Pen (0)",
                     {Axis("Abs X", 0, 0, 65535), Axis("Abs Y", 1, 0, 65535), Axis("Abs Tilt Y", 2, -64, 64),
                      Axis("Abs Tilt X", 3, -64, 64), Axis("Abs Pressure", 4, 0, 65536)}));
  d.push_back(Device(21, "HUION Huion Tablet Eraser (0x80000)",
                     {Axis("Abs X", 0, 0, 65535), Axis("Abs Y", 1, 0, 65535), Axis("Abs Pressure", 2, 0, 65536)}));
  // No tilt at all.
  d.push_back(Device(30, "XP-Pen Star G640 Pen", {Axis("Abs X", 0, 0, 32767), Axis("Abs Y", 1, 0, 32767),
                                                  Axis("Abs Pressure", 2, 0, 8191)}));
  // Ranges upside down and a tilt in hundredths of a degree.
  d.push_back(Device(40, "Odd Tablet stylus", {Axis("Abs Pressure", 0, 2047, 0), Axis("Abs Tilt X", 1, 9000, -9000),
                                               Axis("Abs Tilt Y", 2, 5, 5)}));
  d.push_back(Device(41, "Disabled Tablet stylus", {Axis("Abs Pressure", 0, 0, 1023)}));
  // The device does have a pressure valuator, so this flag alone must keep it out of the pens.
  d.back().enabled = false;
  return d;
}

// The wanted rows stand in the order of the device list, because pens are compared by index.
// Devices 2, 9 and 14 drop out for lack of a pressure valuator and 41 because it is disabled.
TEST(Xi2PenTranslation, PensAreFoundByTheirPressureValuatorAndTheEraserByItsName) {
  struct Want {
    int id;
    bool eraser;
    // Device 40 wants -1 for tilt Y although it lists that axis: its range 5..5 has no width, so
    // it counts as having none.
    int pressure, tiltX, tiltY;  // valuator numbers, -1 none
  };
  const Want want[] = {{12, false, 2, 3, 4}, {13, true, 2, 3, 4}, {20, false, 4, 3, 2},
                       {21, true, 2, -1, -1}, {30, false, 2, -1, -1}, {40, false, 0, 1, -1}};
  XiPenTranslator t;
  std::vector<PointerEvent> out;
  // The second argument is the current time. `out` would receive the end of a stroke whose pen
  // vanished, but nothing is touching yet, so it must stay empty.
  t.SetDevices(RecordedDevices(), 1.0, out);
  // Fatal on a mismatch, because the loop and the checks after it index `Pens()` by position.
  ASSERT_EQ(t.Pens().size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const XiPen& p = t.Pens()[i];
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.id, want[i].id);
    EXPECT_EQ(p.eraser, want[i].eraser);
    EXPECT_EQ(p.pressure.number, want[i].pressure);
    EXPECT_EQ(p.tiltX.number, want[i].tiltX);
    EXPECT_EQ(p.tiltY.number, want[i].tiltY);
  }
  EXPECT_TRUE(out.empty());
  // Index 4 is device 30 and index 5 is device 40. Adding a pen earlier in the recorded list
  // shifts both.
  EXPECT_EQ(DescribePen(t.Pens()[4]), "\"XP-Pen Star G640 Pen\" (device 30, pen tip): pressure 0..8191, no tilt x, no tilt y");
  EXPECT_EQ(t.Pens()[5].pressure.lo, 0.0) << "an upside-down range is turned the right way round";
  EXPECT_EQ(t.Pens()[5].pressure.hi, 2047.0);
}

TEST(Xi2PenTranslation, ValuesAreNormalisedAsOnWindowsAndClampedIntoTheirRange) {
  // The range decides what a raw tilt means: 30 within -64..63 is 30 degrees, while 4500 within
  // -9000..9000 is 45 degrees, half of the 90 that the end of that range stands for.
  const XiAxis pressure{2, 0, 65536}, tilt{3, -64, 63}, wide{1, -9000, 9000};
  struct Case {
    const XiAxis* axis;
    bool isTilt;
    double raw;
    float want;
  };
  const Case cases[] = {
      {&pressure, false, 32768, 0.5f},  {&pressure, false, 65536, 1.0f},  {&pressure, false, 70000, 1.0f},
      {&pressure, false, -3, 0.0f},     {&tilt, true, 30, 30 * kRad},      {&tilt, true, -64, -64 * kRad},
      {&tilt, true, 200, 63 * kRad},    {&wide, true, 4500, 45 * kRad},    {&wide, true, -9000, -90 * kRad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_NEAR(c.isTilt ? PenTilt(*c.axis, c.raw) : PenPressure(*c.axis, c.raw), c.want, 1e-6f);
  }
  // A default `XiAxis` stands for a valuator the device lacks. The raw value 12 must then be
  // ignored, giving full pressure and no tilt.
  EXPECT_EQ(PenPressure(XiAxis{}, 12.0), 1.0f) << "a pen without pressure presses fully";
  EXPECT_EQ(PenTilt(XiAxis{}, 12.0), 0.0f);
}

// A recorded event and what it must deliver (empty `want`: nothing).
struct Step {
  XiEventKind kind;
  int device;
  int button;
  double x, y;
  // `numbers` and `values` run in parallel: `values[i]` belongs to valuator `numbers[i]`. A
  // valuator left out keeps the value it last reported.
  std::vector<int> numbers;
  std::vector<double> values;
  std::vector<PointerEvent> want;
};

// Takes positions already scaled and tilts in degrees, so a row can be read beside its raw event.
// Only the tilts are converted here.
PointerEvent Pen(PointerKind kind, int id, float x, float y, float pressure, float tiltXDeg = 0, float tiltYDeg = 0,
                 bool eraser = false) {
  PointerEvent e;
  e.kind = kind;
  e.source = PointerSource::kPen;
  e.id = std::uint32_t(id);
  e.x = x;
  e.y = y;
  e.pressure = pressure;
  e.tiltX = tiltXDeg * kRad;
  e.tiltY = tiltYDeg * kRad;
  e.eraser = eraser;
  return e;
}

constexpr auto M = XiEventKind::kMotion;
constexpr auto P = XiEventKind::kButtonPress;
constexpr auto R = XiEventKind::kButtonRelease;
constexpr auto Out = XiEventKind::kProximityOut;
constexpr auto kDown = PointerKind::kDown;
constexpr auto kMove = PointerKind::kMove;
constexpr auto kUp = PointerKind::kUp;

// Steps within a sequence share one translator and build on each other, so their order matters.
// Sequences are independent.
TEST(Xi2PenTranslation, RecordedSequencesBecomeThePenEventsOfTheWindowsPath) {
  struct Sequence {
    const char* what;
    std::vector<Step> steps;
  };
  // Raw positions are halved by the scale of 0.5 passed below: 100, 50 becomes 50, 25. Valuators
  // go by number, so for device 20 `{4, 3}` with `{6553.6, 64}` means pressure 6553.6 / 65536 =
  // 0.1 and tilt X 64 degrees. An up carries pressure 0 whatever was last reported, and one caused
  // by leaving keeps the last position, not the 0, 0 of the leaving event.
  const Sequence sequences[] = {
      {"Wacom-style stylus, then its eraser device",
       {{M, 12, 0, 100, 50, {2, 3, 4}, {0, 10, -5}, {Pen(kMove, 12, 50, 25, 0, 10, -5)}},  // hover
        {P, 12, 1, 100, 50, {2}, {32768}, {Pen(kDown, 12, 50, 25, 0.5f, 10, -5)}},
        {M, 12, 0, 110.5, 52, {2}, {65536}, {Pen(kMove, 12, 55.25f, 26, 1, 10, -5)}},  // tilt kept
        {P, 12, 3, 110.5, 52, {}, {}, {}},                                             // barrel button
        {R, 12, 1, 112, 52, {2}, {0}, {Pen(kUp, 12, 56, 26, 0, 10, -5)}},
        {M, 13, 0, 40, 40, {2, 3, 4}, {0, 0, 0}, {Pen(kMove, 13, 20, 20, 0, 0, 0, true)}},
        {P, 13, 1, 40, 40, {2}, {16384}, {Pen(kDown, 13, 20, 20, 0.25f, 0, 0, true)}},
        {R, 13, 1, 40, 40, {}, {}, {Pen(kUp, 13, 20, 20, 0, 0, 0, true)}}}},
      {"libinput-style tool sending only the axes that changed",
       {{P, 20, 1, 10, 10, {4, 3}, {6553.6, 64}, {Pen(kDown, 20, 5, 5, 0.1f, 64, 0)}},
        {M, 20, 0, 12, 10, {2}, {-32}, {Pen(kMove, 20, 6, 5, 0.1f, 64, -32)}},
        {M, 20, 0, 14, 10, {}, {}, {Pen(kMove, 20, 7, 5, 0.1f, 64, -32)}},
        {R, 20, 1, 14, 10, {}, {}, {Pen(kUp, 20, 7, 5, 0, 64, -32)}}}},
      {"a pen without tilt; a pressure not yet reported presses fully",
       {{P, 30, 1, 8, 8, {}, {}, {Pen(kDown, 30, 4, 4, 1)}},
        {M, 30, 0, 8, 10, {2}, {8191}, {Pen(kMove, 30, 4, 5, 1)}},
        {M, 30, 0, 8, 12, {2}, {99999}, {Pen(kMove, 30, 4, 6, 1)}}}},  // past the range: clamped
      {"a range upside down",
       {{P, 40, 1, 0, 0, {0, 1}, {1023.5, 4500}, {Pen(kDown, 40, 0, 0, 0.5f, 45, 0)}}}},
      {"a pen that leaves mid-stroke ends its stroke where it was",
       {{P, 12, 1, 60, 60, {2}, {65536}, {Pen(kDown, 12, 30, 30, 1)}},
        {M, 12, 0, 64, 60, {}, {}, {Pen(kMove, 12, 32, 30, 1)}},
        {Out, 12, 0, 0, 0, {}, {}, {Pen(kUp, 12, 32, 30, 0)}},
        {M, 12, 0, 70, 60, {}, {}, {Pen(kMove, 12, 35, 30, 0)}},  // back near: hovering, no stroke
        {R, 12, 1, 70, 60, {}, {}, {}}}},
      {"the other end appearing mid-stroke ends the first stroke",
       {{P, 12, 1, 60, 60, {2}, {65536}, {Pen(kDown, 12, 30, 30, 1)}},
        {M, 13, 0, 80, 80, {2}, {0}, {Pen(kUp, 12, 30, 30, 0), Pen(kMove, 13, 40, 40, 0, 0, 0, true)}}}},
      {"devices that are no pens deliver nothing",
       {{M, 9, 0, 1, 1, {}, {}, {}}, {P, 14, 1, 1, 1, {}, {}, {}}, {P, 41, 1, 1, 1, {0}, {5}, {}}}},
  };
  for (const Sequence& seq : sequences) {
    SCOPED_TRACE(seq.what);
    // A fresh translator for each sequence, so that no kept tilt, pressure or open stroke leaks
    // from the one before.
    XiPenTranslator t;
    std::vector<PointerEvent> out;
    t.SetDevices(RecordedDevices(), 0.0, out);
    std::uint32_t ms = 5000;
    for (std::size_t s = 0; s < seq.steps.size(); ++s) {
      SCOPED_TRACE(s);
      const Step& step = seq.steps[s];
      XiPenEvent e;
      e.kind = step.kind;
      e.sourceId = step.device;
      e.button = step.button;
      e.x = step.x;
      e.y = step.y;
      // Advances the stamp first, so the first step has 5005 and each later one 5 ms more. The
      // delivery time stays at 100.0, as times are not compared here.
      e.time = ms += 5;
      e.numbers = step.numbers;
      e.values = step.values;
      // Cleared at each step so that the count below covers this event alone.
      out.clear();
      t.Translate(e, 0.5f, 100.0, out);
      // A wrong count ends the whole test here, which keeps `step.want[i]` within bounds.
      ASSERT_EQ(out.size(), step.want.size());
      for (std::size_t i = 0; i < out.size(); ++i) {
        const PointerEvent &got = out[i], &want = step.want[i];
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.source, PointerSource::kPen);
        EXPECT_EQ(got.id, want.id);
        EXPECT_FLOAT_EQ(got.x, want.x);
        EXPECT_FLOAT_EQ(got.y, want.y);
        EXPECT_NEAR(got.pressure, want.pressure, 1e-6f);
        EXPECT_NEAR(got.tiltX, want.tiltX, 1e-6f);
        EXPECT_NEAR(got.tiltY, want.tiltY, 1e-6f);
        EXPECT_EQ(got.eraser, want.eraser);
      }
    }
  }
}

// Samples keep their own spacing even when a batch is delivered at one moment, never later
// than they were delivered; the stamps' 32-bit wrap changes nothing.
TEST(Xi2PenTranslation, EverySampleKeepsItsOwnTime) {
  XiPenTranslator t;
  std::vector<PointerEvent> out;
  t.SetDevices(RecordedDevices(), 0.0, out);
  // Sends one motionless event from device 30 and returns the time it was given. `at(0)` throws if
  // the event delivered nothing, rather than reading an empty vector.
  const auto feed = [&](std::uint32_t ms, double now) {
    XiPenEvent e;
    e.sourceId = 30;
    e.time = ms;
    out.clear();
    t.Translate(e, 1.0f, now, out);
    return out.at(0).time;
  };
  EXPECT_DOUBLE_EQ(feed(0xFFFFFFF0u, 10.0), 10.0);
  // The stamp is 5 ms after the first, which would give 10.005, but it arrived at 10.0 and is held
  // there. That makes it the quickest delivery, so the next batch is dated from this pair.
  EXPECT_DOUBLE_EQ(feed(0xFFFFFFF5u, 10.0), 10.0);  // queued behind the first: not in the future
  // The next batch: 5 ms apart, dated from the quickest delivery seen, across the wrap.
  EXPECT_NEAR(feed(0x00000040u, 10.2), 10.0 + 0.075, 1e-9);
  // From 0xFFFFFFF5 to 0x45 is 0x50, or 80 ms, in 32-bit unsigned arithmetic, hence 10.080.
  // Counting from the first event instead would give 10.085.
  EXPECT_NEAR(feed(0x00000045u, 10.2), 10.0 + 0.080, 1e-9);
  EXPECT_NEAR(feed(0x0000004Au, 10.2), 10.0 + 0.085, 1e-9);
  // 0x2000 lies 8203 ms after 0xFFFFFFF5, which would date the event at about 18.2, nearly 12
  // seconds before its delivery at 30.0.
  EXPECT_DOUBLE_EQ(feed(0x00002000u, 30.0), 30.0) << "a stamp saying the event waited seconds ties the clocks anew";
}

// Hot plug: the pen touching the tablet is unplugged; its stroke ends, and the mouse is the
// mouse again once the pen has been quiet for a moment.
TEST(Xi2PenTranslation, APenUnpluggedMidStrokeEndsItAndTheMouseComesBack) {
  XiPenTranslator t;
  std::vector<PointerEvent> out;
  // Kept in a variable so the same list, less one device, can be handed over again as the hot
  // plug.
  std::vector<XiDeviceInfo> devices = RecordedDevices();
  t.SetDevices(devices, 0.0, out);
  XiPenEvent press;
  press.kind = XiEventKind::kButtonPress;
  press.sourceId = 20;
  press.button = 1;
  press.x = 30;
  press.y = 40;
  t.Translate(press, 1.0f, 1.0, out);
  EXPECT_TRUE(t.PenNear(50.0)) << "a pen touching the tablet is near however long it is still";
  std::erase_if(devices, [](const XiDeviceInfo& d) { return d.id == 20; });
  // Drops the down event of the press, so the size check sees only what the new device list
  // causes.
  out.clear();
  t.SetDevices(devices, 2.0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, PointerKind::kUp);
  // The stroke ends at the pen's last position, unscaled here because the press was translated
  // with a scale of 1.
  EXPECT_EQ(out[0].x, 30.0f);
  EXPECT_FALSE(t.IsPen(20));
  EXPECT_FALSE(t.InContact());
  XiPenEvent hover;
  hover.sourceId = 30;
  t.Translate(hover, 1.0f, 3.0, out);
  // Nearness counts from the last pen event, at 3.0, and the end of the span is excluded: exactly
  // `kPenNearSeconds` later the pen is no longer near.
  EXPECT_TRUE(t.PenNear(3.0 + kPenNearSeconds / 2));
  EXPECT_FALSE(t.PenNear(3.0 + kPenNearSeconds));
}

}  // namespace
}  // namespace velmo
