#include "foundation/text/random_name.h"

#include "engine/math/random.h"

namespace Quillmore {
namespace {

constexpr std::string_view kAdjectives[] = {
    "Ngại ngùng", "Thông minh",  "Anh dũng",    "Dễ thương",     "Dũng cảm",    "Hiền lành",    "Vui vẻ",
    "Nhanh nhẹn", "Mạnh mẽ",     "Kiên cường",  "Chăm chỉ",      "Lanh lợi",    "Hào phóng",    "Tốt bụng",
    "Lạnh lùng",  "Điềm tĩnh",   "Nghịch ngợm", "Tinh nghịch",   "Đáng yêu",    "Xinh đẹp",     "Đẹp trai",
    "Cao quý",    "Khôn ngoan",  "Bí ẩn",       "Thật thà",      "Hồn nhiên",   "Ngây thơ",     "Kiêu hãnh",
    "Tự tin",     "Lãng mạn",    "Dịu dàng",    "Mộng mơ",       "Trầm lặng",   "Sôi nổi",      "Nhiệt tình",
    "Chân thành", "Trung thành", "Thẳng thắn",  "Ôn hòa",        "Khiêm tốn",   "Nhẫn nại",     "Quyết đoán",
    "Liều lĩnh",  "Táo bạo",     "Hăng hái",    "Oai hùng",      "Lẫm liệt",    "Uy nghiêm",    "Hiên ngang",
    "Tài giỏi",   "Tài hoa",     "Lịch lãm",    "Phong độ",      "Ngọt ngào",   "Đa tình",      "Cô đơn",
    "Buồn bã",    "Hạnh phúc",   "May mắn",     "Lười biếng",    "Ham ăn",      "Ham chơi",     "Mập mạp",
    "Nhỏ nhắn",   "Cao lớn",     "Vạm vỡ",      "Nhanh như gió", "Mạnh như hổ", "Hiền như bụt", "Lặng lẽ",
    "Tỉnh táo",   "Sáng suốt",   "Thần bí",     "Huyền bí",      "Vô tư",       "Vô địch",      "Bất khuất",
    "Bất bại",    "Kiêu ngạo",   "Ngông cuồng", "Ngạo nghễ",     "Hào hiệp",    "Nghĩa hiệp",   "Chính trực",
    "Cần cù",     "Siêng năng",  "Tinh tế",     "Thanh lịch",    "Duyên dáng",  "Quyến rũ",     "Rạng rỡ",
    "Tươi tắn",   "Hoạt bát",    "Năng động",   "Thận trọng",    "Chu đáo",     "Ấm áp",        "Bình tĩnh",
    "Nóng nảy",   "Hung dữ",     "Gan dạ",      "Can đảm",       "Kiên định",
};

constexpr std::string_view kMaleNames[] = {
    "Aaron",   "Aaron",   "Alan",    "Able",    "Adam",    "Adrian", "Albert",   "Alex",     "Alfred",
    "Andrew",  "Andy",    "Anthony", "Arthur",  "Austin",  "Ben",    "Benjamin", "Bill",     "Bob",
    "Brian",   "Bruce",   "Carl",    "Charles", "Chris",   "Daniel", "David",    "Dennis",   "Derek",
    "Dominic", "Edward",  "Eric",    "Ethan",   "Evan",    "Felix",  "Frank",    "Fred",     "Gary",
    "George",  "Gordon",  "Harry",   "Henry",   "Hugo",    "Ian",    "Isaac",    "Jack",     "Jacob",
    "James",   "Jason",   "Jeff",    "Jerry",   "Jim",     "Joe",    "John",     "Jonathan", "Joseph",
    "Justin",  "Kevin",   "Kyle",    "Larry",   "Leo",     "Leon",   "Louis",    "Lucas",    "Luke",
    "Mark",    "Martin",  "Matthew", "Max",     "Michael", "Mike",   "Nathan",   "Neil",     "Nick",
    "Noah",    "Oliver",  "Oscar",   "Owen",    "Patrick", "Paul",   "Peter",    "Philip",   "Ralph",
    "Ray",     "Richard", "Robert",  "Roger",   "Ryan",    "Sam",    "Scott",    "Sean",     "Simon",
    "Stephen", "Steve",   "Thomas",  "Tim",     "Tom",     "Tony",   "Victor",   "Vincent",  "Walter",
    "William", "Zack",    "Anh",     "Bảo",     "Cường",   "Dũng",   "Đức",      "Hải",      "Hiếu",
    "Hoàng",   "Hùng",    "Huy",     "Khang",   "Khánh",   "Long",   "Minh",     "Nam",      "Nghĩa",
    "Phong",   "Phúc",    "Quân",    "Quang",   "Sơn",     "Tài",    "Thắng",    "Thành",    "Trung",
    "Tuấn",    "Việt",    "Vinh",    "Vũ",
};

constexpr std::string_view kFemaleNames[] = {
    "Iris",    "Iris",     "Amanda",  "Ami",     "Alice",  "Amy",       "Angela", "Anna",      "Annie",
    "Ashley",  "Barbara",  "Bella",   "Betty",   "Carol",  "Catherine", "Cherry", "Chloe",     "Christina",
    "Cindy",   "Claire",   "Daisy",   "Diana",   "Doris",  "Eileen",    "Elaine", "Elizabeth", "Ella",
    "Emily",   "Emma",     "Eva",     "Fiona",   "Gloria", "Grace",     "Hannah", "Helen",     "Ivy",
    "Jane",    "Jennifer", "Jessica", "Jenny",   "Joanna", "Joy",       "Judy",   "Julia",     "June",
    "Karen",   "Kate",     "Kelly",   "Kitty",   "Laura",  "Lily",      "Linda",  "Lisa",      "Lucy",
    "Lydia",   "Maggie",   "Mandy",   "Maria",   "Mary",   "Megan",     "Melody", "Mia",       "Michelle",
    "Molly",   "Monica",   "Nancy",   "Natalie", "Nina",   "Olivia",    "Pamela", "Penny",     "Rachel",
    "Rebecca", "Rose",     "Ruby",    "Sally",   "Sandra", "Sarah",     "Sophia", "Stella",    "Susan",
    "Tiffany", "Tina",     "Vanessa", "Vera",    "Vicky",  "Victoria",  "Wendy",  "Yvonne",    "Zoe",
    "Anh",     "Chi",      "Dung",    "Giang",   "Hà",     "Hạnh",      "Hằng",   "Hiền",      "Hoa",
    "Hương",   "Lan",      "Linh",    "Loan",    "Mai",    "My",        "Nga",    "Ngọc",      "Nhung",
    "Oanh",    "Phương",   "Quyên",   "Thảo",    "Thu",    "Trang",     "Tuyết",  "Uyên",      "Vân",
    "Xuân",    "Yến",      "Bích",    "Diệp",    "Kim",    "Thủy",
};

constexpr std::string_view kSymbols[] = {
    "*",  "$",  "%",  "㊣", "#",  "&",  "@",  "~",  "^",   "+",   "=",  "!",  "?",  "§",  "¤",  "•",  "°",
    "※",  "†",  "‡",  "¶",  "∞",  "☆",  "★",  "○",  "●",   "◎",   "◇",  "◆",  "□",  "■",  "△",  "▲",  "▽",
    "▼",  "♡",  "♥",  "♢",  "♦",  "♤",  "♠",  "♧",  "♣",   "㊀",  "㊁", "㊂", "㊃", "㊄", "㊅", "㊆", "㊇",
    "㊈", "㊉", "㊊", "㊋", "㊌", "㊍", "㊎", "㊏", "㊐",  "㊑",  "㊒", "㊓", "㊔", "㊕", "㊖", "㊗", "㊘",
    "㊙", "㊚", "㊛", "㊜", "㊝", "㊞", "㊟", "㊠", "㊡",  "㊢",  "㊤", "㊥", "㊦", "㊧", "㊨", "♔",  "♕",
    "♖",  "♗",  "♘",  "♙",  "♚",  "♛",  "♜",  "♝",  "♞",   "♟",   "𝔸",  "𝔹",  "ℂ",  "𝔻",  "𝔼",  "𝔽",  "𝔾",
    "ℍ",  "𝕀",  "𝕁",  "𝕂",  "𝕃",  "𝕄",  "ℕ",  "𝕆",  "ℙ",   "ℚ",   "ℝ",  "𝕊",  "𝕋",  "𝕌",  "𝕍",  "𝕎",  "𝕏",
    "𝕐",  "ℤ",  "𝒜",  "ℬ",  "𝒞",  "𝒟",  "ℰ",  "ℱ",  "𝒢",   "ℋ",   "ℐ",  "𝒥",  "𝒦",  "ℒ",  "ℳ",  "𝒩",  "𝒪",
    "𝒫",  "𝒬",  "ℛ",  "𝒮",  "𝒯",  "𝒰",  "𝒱",  "𝒲",  "𝒳",   "𝒴",   "𝒵",  "♩",  "♪",  "♫",  "♬",  "♭",  "♮",
    "♯",  "✎",  "✏",  "✐",  "✑",  "✒",  "✁",  "✂",  "✃",   "✄",   "☎",  "☏",  "✆",  "←",  "↑",  "→",  "↓",
    "↔",  "↕",  "↖",  "↗",  "↘",  "↙",  "⇐",  "⇑",  "⇒",   "⇓",   "⇔",  "⇕",  "➔",  "➘",  "➙",  "➚",  "➛",
    "➜",  "➝",  "➞",  "➟",  "➠",  "➡",  "➢",  "➣",  "VIP", "Pro",
};

std::string_view Draw(std::span<const std::string_view> list) {
  return list[static_cast<std::size_t>(engine::Random::Shared().Range(0, static_cast<int>(list.size())))];
}

}  // namespace

std::span<const std::string_view> RandomName::Adjectives() {
  return kAdjectives;
}

std::span<const std::string_view> RandomName::MaleNames() {
  return kMaleNames;
}

std::span<const std::string_view> RandomName::FemaleNames() {
  return kFemaleNames;
}

std::span<const std::string_view> RandomName::Symbols() {
  return kSymbols;
}

std::string RandomName::GetName(bool male, bool SpecialSymbol) {
  std::string name(Draw(kAdjectives));
  if (SpecialSymbol) name += Draw(kSymbols);
  name += Draw(male ? std::span<const std::string_view>(kMaleNames)
                    : std::span<const std::string_view>(kFemaleNames));
  return name;
}

std::string RandomName::GetName(bool male) {
  return GetName(male, false);
}

std::string RandomName::GetName() {
  return GetName(engine::Random::Shared().Range(0, 2) == 0);
}

}  // namespace Quillmore
