// Record makers of the invoices and their lines: INVOICE, HVDETAIL and
// HVSUBDTL, all made from the invoice facts so that the lines and their
// tiers add up to the invoice.
#include "apps/hvtool/demo/demo_files.h"
#include "apps/hvtool/demo/demo_random.h"

namespace hv::tool {
namespace {

using namespace std::string_view_literals;

// Writes one INVOICE record per index from FactsOfInvoice, drawing no random numbers itself, so
// the balance and charges match what the other invoice files derive for the same v.
class InvoiceMaker : public RecordMaker {
 public:
  // Fields are looked up once here, so a layout that lacks one fails before any record is made.
  // The letter given to Field goes with the Put call in Make: 'C' with PutText or PutFormat, 'L'
  // with PutInt32, 'I' with PutInt16, '$' with PutCurrency, 'S' with PutSingle, 'N' with
  // PutDouble. Change the two together.
  InvoiceMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        no_(l.Field("Invoice No", 'C')),
        account_(l.Field("Account No", 'C')),
        billDate_(l.Field("Bill Date", 'L')),
        dueDate_(l.Field("Due Date", 'L')),
        previous_(l.Field("Prior Balance", '$')),
        payments_(l.Field("Payments", '$')),
        adjustments_(l.Field("Adjustments", '$')),
        charges_(l.Field("Current Charges", '$')),
        due_(l.Field("Amount Due", '$')),
        penalty_(l.Field("Penalty Rate", 'S')),
        message_(l.Field("Message", 'C')) {}

  void Make(int64_t v, char* rec) override {
    const InvoiceFacts bill = FactsOfInvoice(scale_, v);
    PutText(rec, no_, InvoiceNo(v).view());
    PutText(rec, account_, AccountNo(scale_, bill.account).view());
    PutInt32(rec, billDate_, bill.billDate);
    PutInt32(rec, dueDate_, bill.dueDate);
    PutCurrency(rec, previous_, bill.previous);
    PutCurrency(rec, payments_, bill.payments);
    PutCurrency(rec, adjustments_, bill.adjustments);
    PutCurrency(rec, charges_, bill.charges);
    PutCurrency(rec, due_, bill.due);
    PutSingle(rec, penalty_, bill.penaltyRate);
    // Invoice 3 carries a fixed two-line message, so a suite with more than three records has a
    // text with a line break in it.
    if (v == 3) {
      PutText(rec, message_, "Past due\r\nShutoff notice enclosed");
    } else {
      PutText(rec, message_, InvoiceMessages()[static_cast<size_t>(v) % InvoiceMessages().size()]);
    }
  }

 private:
  DemoScale scale_;
  FieldSpot no_, account_, billDate_, dueDate_, previous_, payments_, adjustments_, charges_, due_,
      penalty_, message_;
};

// Writes the three lines of each invoice as consecutive records, so the file reaches only about a
// third of the invoices: with 1000 records the last, index 999, is the first line of invoice 333.
class DetailMaker : public RecordMaker {
 public:
  DetailMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        invoice_(l.Field("Invoice No", 'C')),
        line_(l.Field("Line No", 'I')),
        service_(l.Field("Service", 'C')),
        rate_(l.Field("Rate Code", 'C')),
        meter_(l.Field("Meter No", 'C')),
        usage_(l.Field("Consumption", 'L')),
        price_(l.Field("Unit Price", 'N')),
        amount_(l.Field("Amount", '$')),
        tax_(l.Field("Tax Amount", '$')),
        description_(l.Field("Description", 'C')) {}

  void Make(int64_t j, char* rec) override {
    // Record 7 gives v = 2 and n = 1, the sewer line of the third invoice, stored as line number
    // 2.
    const int64_t v = j / kLinesPerInvoice;
    const int n = static_cast<int>(j % kLinesPerInvoice);
    const InvoiceFacts bill = FactsOfInvoice(scale_, v);
    const LineFacts& line = bill.lines[n];
    PutText(rec, invoice_, InvoiceNo(v).view());
    PutInt16(rec, line_, static_cast<int16_t>(n + 1));
    PutText(rec, service_, ServiceCode(line.service));
    PutText(rec, rate_, RateCodeOfLine(scale_, bill, n).view());
    // The service charge has no meter: the blank number keeps it out of
    // the meter key.
    if (n < kMeteredLines) PutText(rec, meter_, MeterNo(bill.account).view());
    // On the service charge both usage and unit price are the zeros LineFacts starts with; the
    // charge is in the amount alone.
    PutInt32(rec, usage_, line.usage);
    PutDouble(rec, price_, line.price);
    PutCurrency(rec, amount_, line.amount);
    PutCurrency(rec, tax_, line.tax);
    const std::string_view name = ServiceName(line.service);
    // A string_view need not end in a null, so its length goes along as the precision, which
    // printf-style formats take as an int.
    PutFormat(rec, description_, n < kMeteredLines ? "%.*s usage" : "%.*s service charge",
              static_cast<int>(name.size()), name.data());
  }

 private:
  DemoScale scale_;
  FieldSpot invoice_, line_, service_, rate_, meter_, usage_, price_, amount_, tax_, description_;
};

// Writes the tiers of the metered lines, four records an invoice: two lines by two steps. A second
// tier that no gallon reached is still written, with amount 0.
class SubDetailMaker : public RecordMaker {
 public:
  SubDetailMaker(const DemoLayout& l, const DemoScale& s)
      : scale_(s),
        invoice_(l.Field("Invoice No", 'C')),
        line_(l.Field("Line No", 'I')),
        step_(l.Field("Step No", 'I')),
        from_(l.Field("Block From", 'L')),
        to_(l.Field("Block To", 'L')),
        rate_(l.Field("Step Rate", 'N')),
        amount_(l.Field("Step Amount", '$')),
        basis_(l.Field("Basis", 'C')) {}

  void Make(int64_t j, char* rec) override {
    const int64_t v = j / (int64_t{2} * kMeteredLines);
    const int n = static_cast<int>(j / 2 % kMeteredLines);
    const int step = static_cast<int>(j % 2);
    const Tier& tier = FactsOfInvoice(scale_, v).lines[n].tiers[step];
    PutText(rec, invoice_, InvoiceNo(v).view());
    PutInt16(rec, line_, static_cast<int16_t>(n + 1));
    PutInt16(rec, step_, static_cast<int16_t>(step + 1));
    PutInt32(rec, from_, tier.from);
    PutInt32(rec, to_, tier.to);
    PutDouble(rec, rate_, tier.rate);
    PutCurrency(rec, amount_, tier.amount);
    PutText(rec, basis_, "GALLONS");
  }

 private:
  DemoScale scale_;
  FieldSpot invoice_, line_, step_, from_, to_, rate_, amount_, basis_;
};

}  // namespace

std::unique_ptr<RecordMaker> MakeInvoiceFileMaker(std::string_view name, const DemoLayout& layout,
                                                  const DemoScale& scale) {
  if (name == "INVOICE") return std::make_unique<InvoiceMaker>(layout, scale);
  if (name == "HVDETAIL") return std::make_unique<DetailMaker>(layout, scale);
  if (name == "HVSUBDTL") return std::make_unique<SubDetailMaker>(layout, scale);
  return nullptr;
}

}  // namespace hv::tool
