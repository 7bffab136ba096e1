#include "apps/hvtool/demo/demo_values.h"

#include <cmath>

namespace hv::tool {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kFirstNames[] = {
    "James"sv,  "Mary"sv,    "Robert"sv,    "Patricia"sv, "John"sv,     "Jennifer"sv, "Michael"sv,
    "Linda"sv,  "David"sv,   "Elizabeth"sv, "William"sv,  "Barbara"sv,  "Richard"sv,  "Susan"sv,
    "Joseph"sv, "Jessica"sv, "Thomas"sv,    "Sarah"sv,    "Charles"sv,  "Karen"sv,    "Daniel"sv,
    "Nancy"sv,  "Matthew"sv, "Lisa"sv,      "Anthony"sv,  "Margaret"sv, "Mark"sv,     "Dorothy"sv,
    "Steven"sv, "Sandra"sv,  "Paul"sv,      "Ashley"sv,   "Andrew"sv,   "Kimberly"sv, "Joshua"sv,
    "Donna"sv,  "Kenneth"sv, "Emily"sv,     "Kevin"sv,    "Carol"sv,    "Brian"sv,    "Michelle"sv,
    "George"sv, "Amanda"sv,  "Edward"sv,    "Melissa"sv,  "Ronald"sv,   "Deborah"sv,  "Timothy"sv,
    "Helen"sv,  "Walter"sv,  "Ruth"sv,      "Harold"sv,   "Evelyn"sv,   "Eugene"sv,   "Gloria"sv,
};

constexpr std::string_view kLastNames[] = {
    "Smith"sv,    "Johnson"sv,  "Williams"sv,  "Brown"sv,      "Jones"sv,   "Miller"sv,
    "Davis"sv,    "Wilson"sv,   "Anderson"sv,  "Taylor"sv,     "Thomas"sv,  "Moore"sv,
    "Martin"sv,   "Jackson"sv,  "Thompson"sv,  "White"sv,      "Harris"sv,  "Clark"sv,
    "Lewis"sv,    "Robinson"sv, "Walker"sv,    "Young"sv,      "Allen"sv,   "King"sv,
    "Wright"sv,   "Scott"sv,    "Hill"sv,      "Green"sv,      "Adams"sv,   "Baker"sv,
    "Nelson"sv,   "Carter"sv,   "Mitchell"sv,  "Roberts"sv,    "Turner"sv,  "Phillips"sv,
    "Campbell"sv, "Parker"sv,   "Evans"sv,     "Edwards"sv,    "Collins"sv, "Stewart"sv,
    "Morris"sv,   "Murphy"sv,   "Cook"sv,      "Rogers"sv,     "O'Brien"sv, "Van Wyck"sv,
    "DeLuca"sv,   "Kowalski"sv, "Schneider"sv, "Haverstraw"sv, "MacLeod"sv, "Fitzgerald"sv,
};

constexpr std::string_view kStreetNames[] = {
    "Maple Avenue"sv,   "Oak Street"sv,      "Church Street"sv,     "Main Street"sv,
    "Elm Street"sv,     "Franklin Avenue"sv, "Washington Street"sv, "Mill Road"sv,
    "North Avenue"sv,   "Hillside Drive"sv,  "Brook Lane"sv,        "Orchard Road"sv,
    "Spring Street"sv,  "Cedar Court"sv,     "Lakeview Terrace"sv,  "Pine Ridge Road"sv,
    "School Street"sv,  "Highland Avenue"sv, "Willow Way"sv,        "Depot Hill Road"sv,
    "Valley Road"sv,    "Chestnut Street"sv, "Meadow Lane"sv,       "Railroad Avenue"sv,
    "Sycamore Drive"sv, "Old Post Road"sv,   "Route 44"sv,          "Bennett Commons"sv,
    "Front Street"sv,   "Academy Street"sv,  "Fairview Circle"sv,   "Stone Church Road"sv,
};

constexpr std::string_view kTowns[] = {
    "Millbrook"sv,     "Millbrook"sv,      "Millbrook"sv,   "Millbrook"sv,       "Millbrook"sv,
    "Millbrook"sv,     "Millbrook"sv,      "Millbrook"sv,   "North Millbrook"sv, "Cedar Hollow"sv,
    "Ashford Falls"sv, "Harlow Springs"sv, "East Valley"sv, "Crestwood"sv,
};

// Invented makers: the demo names no real manufacturer.
constexpr std::string_view kMeterMakes[] = {
    "Brookfield"sv, "Hydrometric"sv, "Riverton"sv, "Kestrel Flow"sv, "Dunmore"sv, "Castleton"sv,
};

constexpr std::string_view kMeterSizes[] = {
    "5/8"sv, "5/8"sv, "5/8"sv, "5/8"sv, "3/4"sv, "3/4"sv, "1"sv, "1 1/2"sv, "2"sv, "3"sv,
};

constexpr std::string_view kMeterPlaces[] = {
    "Basement, front wall"sv, "Basement, near stairs"sv, "Curb box, front"sv,
    "Meter pit, side yard"sv, "Utility room"sv,          "Crawl space"sv,
    "Garage, rear wall"sv,    "Meter pit, driveway"sv,
};

constexpr std::string_view kPropertyNotes[] = {
    "Backflow device tested 2025"sv,       "Shutoff valve at curb is seized"sv,
    "Call before entering - dog"sv,        "Vacant, water off at curb"sv,
    "Shared service line with next lot"sv, "Sump pump connected to storm drain"sv,
    "Irrigation meter on separate line"sv, "Owner lives out of state"sv,
};

constexpr std::string_view kInvoiceMessages[] = {
    "Thank you for your payment"sv, "Please pay by the due date"sv, "Water main flushing in May"sv,
    "Ask about budget billing"sv,   "Past due - please remit"sv,    "Hydrant testing this month"sv,
};

constexpr std::string_view kBusinessNames[] = {
    "Millbrook Hardware Inc"sv,  "Valley Diner LLC"sv,         "St. Joseph Parish"sv,
    "Franklin Ave Laundromat"sv, "Millbrook Free Library"sv,   "Brook Lane Dental PC"sv,
    "Hillside Farm Stand"sv,     "Millbrook Central School"sv,
};

}  // namespace

Words FirstNames() { return kFirstNames; }
Words LastNames() { return kLastNames; }
Words StreetNames() { return kStreetNames; }
Words Towns() { return kTowns; }
Words MeterMakes() { return kMeterMakes; }
Words MeterSizes() { return kMeterSizes; }
Words MeterPlaces() { return kMeterPlaces; }
Words PropertyNotes() { return kPropertyNotes; }
Words InvoiceMessages() { return kInvoiceMessages; }
Words BusinessNames() { return kBusinessNames; }

// Civil dates from day numbers: the days-from-civil method counted from
// 1 March of year 0, shifted to 1 January 2000.
int32_t DayOfDate(int year, int month, int dayOfMonth) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + dayOfMonth - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 730425;  // 730425: the day number of 2000-01-01
}

int32_t DateOfDay(int32_t day) {
  const int32_t z = day + 730425;
  const int32_t era = z / 146097;
  const int32_t doe = z - era * 146097;
  const int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int32_t mp = (5 * doy + 2) / 153;
  const int32_t d = doy - (153 * mp + 2) / 5 + 1;
  const int32_t m = mp < 10 ? mp + 3 : mp - 9;
  const int32_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return y * 10000 + m * 100 + d;
}

int64_t RoundToCents(double amount) { return Cents(std::llround(amount * 100.0)); }

void AppendBase36(Code& code, int64_t value, int width) {
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int i = width - 1; i >= 0; --i) {
    code.text[code.size + i] = kDigits[value % 36];
    value /= 36;
  }
  code.size = static_cast<uint8_t>(code.size + width);
}

void AppendDecimal(Code& code, int64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    code.text[code.size + i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  code.size = static_cast<uint8_t>(code.size + width);
}

void AppendText(Code& code, std::string_view text) {
  for (char c : text) code.text[code.size++] = c;
}

}  // namespace hv::tool
