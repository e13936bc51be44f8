// The fixed clauses of the service contract, section by section. Clause 3.1 carries the total and is built in the template.

/** Stands for clause 3.1, which the template writes with the order's total. */
export const TOTAL_CLAUSE = "3.1 total";

export const CONTRACT_SECTIONS: { heading: string; clauses: string[] }[] = [
  {
    heading: "1. SHARTNOMA PREDMETI",
    clauses: [
      "1.1. Ijrochi Buyurtmachining topshirig‘iga asosan poligrafiya, reklama, dizayn, chop etish, brovan telsima va boshqa kelishilgan xizmatlarni bajaradi.",
      "1.2. Buyurtmaning turi, miqdori, o‘lchami, materiali, texnik talablari, narxi va bajarish muddati har bir buyurtma bo‘yicha alohida Buyurtma varaqasida belgilanadi.",
      "1.3. Tomonlar tomonidan imzolangan Buyurtma varaqasi ushbu shartnomaning ajralmas qismi hisoblanadi.",
    ],
  },
  {
    heading: "2. BUYURTMA VA MAKETNI TASDIQLASH",
    clauses: [
      "2.1. Buyurtmachi buyurtmani bajarish uchun zarur bo‘lgan matn, rasm, logo, telefon raqami, manzil va boshqa ma’lumotlarni Ijrochiga taqdim etadi.",
      "2.2. Ijrochi tomonidan tayyorlangan dizayn yoki maket Buyurtmachiga tasdiqlash uchun taqdim etiladi.",
      "2.3. Buyurtmachi maketni tasdiqlaganidan so‘ng buyurtma ishlab chiqarishga yuboriladi.",
      "2.4. Buyurtmachi tomonidan tasdiqlangan maketdagi matn, imlo, raqam, telefon, manzil, logo, rang, rasm va boshqa ma’lumotlarning to‘g‘riligi uchun Buyurtmachi javobgar hisoblanadi.",
      "2.5. Tasdiqlangan maket asosida tayyorlangan mahsulotda Buyurtmachi tomonidan tasdiqlangan ma’lumotlarga oid xatolar aniqlansa, bunday holat Ijrochining aybi hisoblanmaydi.",
      "2.6. Ishlab chiqarish boshlanganidan keyin Buyurtmachi o‘zgartirish kiritishni so‘rasa, qo‘shimcha xarajatlar va tayyorlash muddati qayta hisoblanishi mumkin.",
    ],
  },
  {
    heading: "3. XIZMAT NARXI VA TO‘LOV TARTIBI",
    clauses: [
      TOTAL_CLAUSE,
      "3.2. Buyurtmachi buyurtmani rasmiylashtirish vaqtida umumiy qiymatning 50 foizini oldindan to‘lov sifatida amalga oshiradi.",
      "3.3. Qolgan 50 foiz to‘lov tayyor mahsulot topshirilishidan oldin amalga oshiriladi.",
      "3.4. Oldindan to‘lov amalga oshirilmaguncha Ijrochi buyurtmani ishlab chiqarishga kiritmaslik huquqiga ega.",
      "3.5. Buyurtma ishlab chiqarishga kiritilgandan keyin Buyurtmachi tomonidan bekor qilingan taqdirda, Ijrochining amalda bajargan ishlari va sarflagan materiallari qiymati hisobga olinadi.",
    ],
  },
  {
    heading: "4. TAYYOR MAHSULOTNI QABUL QILISH VA BOSHQA SHARTLAR",
    clauses: [
      "4.1. Buyurtmachi tayyor mahsulotni qabul qilish vaqtida uning miqdori va tashqi ko‘rinishini tekshiradi. Ijrochining aybi bilan mahsulot kelishilgan texnik talablarga mos kelmasa, Ijrochi kamchilikni bartaraf etadi.",
      "4.2. Tomonlar ushbu shartnoma bo‘yicha majburiyatlarini bajarmagan yoki lozim darajada bajarmagan taqdirda O‘zbekiston Respublikasi qonunchiligiga muvofiq javobgar bo‘ladilar.",
      "4.3. Ushbu shartnoma Tomonlar tomonidan imzolangan kundan boshlab kuchga kiradi. Shartnoma bo‘yicha barcha majburiyatlar to‘liq bajarilgunga qadar amal qiladi.",
    ],
  },
];
