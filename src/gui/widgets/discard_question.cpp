#include "gui/widgets/discard_question.h"

#include "gui/widgets/prompts.h"

QString DiscardEditsQuestion() {
    return QStringLiteral("入力した内容は反映されません。閉じてよろしいですか？");
}

bool MayDiscardEdits(Prompts& prompts) {
    return prompts.message(DiscardEditsQuestion(), Prompts::Icon::Question, Prompts::Buttons::YesNo,
                           Prompts::Answer::No) == Prompts::Answer::Yes;
}
