// CSpecFunction: the base of the functions that draw a spectrum data set (the spectrogram and
// the waterfall): the data set and the cached image the function draws from. Reset deletes
// the image; the next draw makes a new one.
#pragma once

#include <QImage>
#include <memory>

#include "zelgraph/functions/Function.h"

namespace qor {

class CSpecDataSet;

class CSpecFunction : public CFunction {
public:
    CSpecFunction(std::wstring name, CSpecDataSet& dataSet, bool zoomable);
    ~CSpecFunction() override;

    CDataSet* GetDataSet() const override;
    CSpecDataSet& GetSpecDataSet() const { return m_dataSet; }
    // Deletes the cached image, under the function lock.
    virtual void Reset();
    bool HasImage() const;

protected:
    // The cached image (null when none); the caller holds the function lock.
    QImage* GetImage() const { return m_image.get(); }
    void SetImage(std::unique_ptr<QImage> image) { m_image = std::move(image); }
    std::unique_ptr<QImage> TakeImage() { return std::move(m_image); }

private:
    CSpecDataSet& m_dataSet;
    std::unique_ptr<QImage> m_image;
};

} // namespace qor
