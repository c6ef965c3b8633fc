#pragma once

class QPainter;

// Small red pictograms of the request topics, each drawn on a 33 x 30 tile.
namespace kestal::draw::pictogram {

void parcel(QPainter& painter);
void truck(QPainter& painter);
void circularArrow(QPainter& painter);
void paymentCard(QPainter& painter);
void person(QPainter& painter);
void shield(QPainter& painter);
void wrench(QPainter& painter);
void invoice(QPainter& painter);
void loyaltyCard(QPainter& painter);
void shopFront(QPainter& painter);
void questionMark(QPainter& painter);
void handset(QPainter& painter);

} // namespace kestal::draw::pictogram
